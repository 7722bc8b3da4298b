// Which file a path names, whatever the path: the same file reached
// through a symlink or a hard link has the same identity. Used to refuse
// writing an output over the tune it is rendered from.
#ifndef QUAVETTE_TOOLS_RENDER_FILE_IDENTITY_H
#define QUAVETTE_TOOLS_RENDER_FILE_IDENTITY_H

#include <cstdint>
#include <string>

struct FileIdentity {
  uint64_t device = 0;  // the file system (volume) holding it
  uint64_t node = 0;    // the file within it
  bool operator<(const FileIdentity &o) const { return device != o.device ? device < o.device : node < o.node; }
  bool operator==(const FileIdentity &o) const { return device == o.device && node == o.node; }
};

// False when the path names no file that can be looked at.
bool GetFileIdentity(const std::string &path, FileIdentity &identity);

#endif
