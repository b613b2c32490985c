// The file names the BBS and the program fix, the temporary names of the files being
// replaced and how to tell them: one home that every module can see.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pw {

// The BBS's own files, as its documentation names them (found on disk in any case).
inline constexpr std::string_view kLevelFileName = "DAILYLMT.DAT";
inline constexpr std::string_view kDoorMenuFileName = "SFDOOR.MNU";
inline constexpr std::string_view kMainMenuFileName = "SFMAIN.MNU";
inline constexpr std::string_view kMessageMenuFileName = "SFMSG.MNU";
inline constexpr std::string_view kFilesMenuFileName = "SFFILE.MNU";
inline constexpr std::string_view kSysopMenuFileName = "SFSYSOP.MNU";

// The temporary files the cleaning writes beside DAILYLMT.DAT and SFDOOR.MNU.
inline constexpr std::string_view kLevelTempName = "DAILYLMT.NEW";
inline constexpr std::string_view kDoorTempName = "SFDOOR.NEW";

// The program's own: its configuration, and the lock file of a directory it works on.
inline constexpr std::string_view kConfigFileName = "PNLWRT.CFG";
inline constexpr std::string_view kLockFileName = "PNLWRT.LCK";

// The page pwview writes beside PNLWRT.CFG unless told another name.
inline constexpr std::string_view kPageFileName = "menus.html";

// Ends the name a display file is written under until its content is complete.
inline constexpr std::string_view kTemporarySuffix = ".pwtmp";

// The temporary name of `finalName`: the name and kTemporarySuffix, the name shortened
// where both would pass `maxNameBytes` (one replacement runs at a time, so two long
// names sharing a temporary name never meet).
std::string temporaryNameOf(std::string_view finalName, std::size_t maxNameBytes);

// True when `name` is a temporary name temporaryNameOf gives: more than the suffix, and
// ending in it.
bool isTemporaryName(std::string_view name);

}  // namespace pw
