// The process's font service: one FreeType library and one fontconfig configuration shared by
// every Font, serialised by one mutex (FreeType faces and the library are not thread-safe).
//
// Every member except Shared() and Lock() expects the caller to hold the lock.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

namespace rt {

struct FtFaceDeleter {
  void operator()(FT_FaceRec_* face) const { FT_Done_Face(face); }
};
using FacePtr = std::unique_ptr<FT_FaceRec_, FtFaceDeleter>;

// A face fontconfig chose: where it lives and the family names it goes by.
struct FaceMatch {
  std::string file;
  int index = 0;
  std::vector<std::string> families;
};

// What to ask fontconfig for. Chinese coverage is always requested so that the game's texts
// render whatever face name a record carries.
struct FaceRequest {
  std::string family;    // a face name or a generic family such as "sans-serif"
  int fcWeight = FC_WEIGHT_REGULAR;
  bool italic = false;
};

class FontLibrary {
 public:
  // The one library of the process, made on first use. Never null; when FreeType or fontconfig
  // cannot start, the library matches and opens nothing.
  static std::shared_ptr<FontLibrary> Shared();

  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(mutex_); }

  // fontconfig's best face for the request; nothing when no font is installed at all.
  std::optional<FaceMatch> Match(const FaceRequest& request) const;
  // The face at file/index, or null when FreeType cannot read it.
  FacePtr Open(const FaceMatch& match) const;

 private:
  struct FtLibraryDeleter {
    void operator()(FT_LibraryRec_* library) const { FT_Done_FreeType(library); }
  };
  struct FcConfigDeleter {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
  };

  std::mutex mutex_;
  std::unique_ptr<FT_LibraryRec_, FtLibraryDeleter> freetype_;
  std::unique_ptr<FcConfig, FcConfigDeleter> config_;
};

}  // namespace rt
