/*
 * Gives each media item a function that returns a span over its linked bytes: the macro declares
 * the item's begin and end symbols and defines an accessor over the range between them, copying
 * nothing.
 */
#include "ui/embedded_media.h"

// Begin and end of each item, defined in embedded_media.S.
#define BIRDSHOOT_MEDIA_ITEM(name)                                 \
  extern "C" const std::uint8_t birdshoot_media_##name##_begin[]; \
  extern "C" const std::uint8_t birdshoot_media_##name##_end[];   \
  namespace ui::media {                                           \
  Bytes name() {                                                  \
    return Bytes(birdshoot_media_##name##_begin, birdshoot_media_##name##_end); \
  }                                                               \
  }

// Each name here must match a symbol pair in the assembly source, or linking fails.
BIRDSHOOT_MEDIA_ITEM(BackgroundMusic)
BIRDSHOOT_MEDIA_ITEM(ShotSound)
BIRDSHOOT_MEDIA_ITEM(WindowIcon)
BIRDSHOOT_MEDIA_ITEM(RestartPictureNormal)
BIRDSHOOT_MEDIA_ITEM(RestartPictureHover)
BIRDSHOOT_MEDIA_ITEM(FieldBackground)
BIRDSHOOT_MEDIA_ITEM(ShotBirdPicture)
BIRDSHOOT_MEDIA_ITEM(AimCursor)
BIRDSHOOT_MEDIA_ITEM(FireCursor)
