// Removal of old files, used by the log to keep a few days only.
#pragma once

namespace ov {

// Deletes the files directory + "*" + extension (the directory ends with its
// separator) last written strictly before now - seconds, and returns how many
// deletions were tried. Nothing is deleted for seconds < 1, an empty extension
// or one that begins with ".*".
int delete_old_files(const char* directory, const char* extension, int seconds);
void delete_old_files_days(const char* directory, const char* extension, unsigned days);

}  // namespace ov
