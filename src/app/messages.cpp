// Texts that more than one screen of the shell shows.
#include "app/messages.h"

namespace pw {

std::string lockWarning(const Error& failure) {
  return "Could not make " + failure.path + " to keep other copies out: " + failure.reason;
}

std::string cleaningWarning(std::string_view file, const Result<CleanedFile>& cleaned) {
  if (!cleaned) {
    return std::string(file) +
           " could not be cleaned and was left as it was: " + cleaned.error().reason;
  }
  if (cleaned->changedMeanwhile) {
    return std::string(file) + " changed while it was being cleaned; it was left as it is now.";
  }
  if (cleaned->notDurable) {
    return std::string(file) +
           " was cleaned, but not yet safely on disk: " + cleaned->notDurable->reason;
  }
  return {};
}

}  // namespace pw
