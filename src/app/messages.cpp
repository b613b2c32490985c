// Texts that more than one screen of the shell shows.
#include "app/messages.h"

namespace pw {

std::string cleaningWarning(std::string_view file, const Result<CleanedFile>& cleaned) {
  if (!cleaned) {
    return std::string(file) +
           " could not be cleaned and was left as it was: " + cleaned.error().reason;
  }
  if (cleaned->notDurable) {
    return std::string(file) +
           " was cleaned, but not yet safely on disk: " + cleaned->notDurable->reason;
  }
  return {};
}

}  // namespace pw
