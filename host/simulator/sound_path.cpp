/*
 * Decides from the path's first two characters whether the root goes in front, then rewrites the
 * separators in the finished text.
 */
#include "host/simulator/sound_path.h"

#include "host/common/text_builder.h"

namespace sound_stand_in {

bool ResolvePath(const char* root, const char* path, char* resolved, size_t size) {
  // An empty path stops before path[1] is read, and counts as relative.
  bool absolute = path[0] == '\\' || path[0] == '/' || (path[0] != '\0' && path[1] == ':');
  text_builder::TextBuilder out(resolved, size);
  bool fitted = absolute ? out.Append(path)
                         : out.Format("%s\\%s", root != nullptr && root[0] != '\0' ? root : ".", path);
#ifndef _WIN32
  for (char* c = resolved; fitted && *c != '\0'; ++c)
    if (*c == '\\') *c = '/';
#endif
  return fitted;
}

}  // namespace sound_stand_in
