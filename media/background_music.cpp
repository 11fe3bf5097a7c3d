// The background piece: compose, play every note into the mix, add the room, master.
#include <vector>

#include "media/music_effects.h"
#include "media/music_score.h"
#include "media/music_synth.h"
#include "media/sounds.h"
#include "media/wav_writer.h"

namespace media {

std::vector<std::uint8_t> MakeBackgroundMusic() {
  using namespace music;
  StereoBuffer dry(kPieceFrames);
  std::vector<float> delay_send(static_cast<std::size_t>(kPieceFrames));
  std::vector<float> reverb_send(static_cast<std::size_t>(kPieceFrames));
  Buses buses{dry, delay_send, reverb_send};
  std::vector<float> scratch;
  for (const Note& note : ComposeBackgroundPiece()) RenderNote(note, buses, scratch);

  // Echoes a dotted quarter apart, then everything into the hall.
  AddPingPongEcho(delay_send, 3 * kEighthFrames, 0.35f, 2800.0, 0.6f, dry, 0.5f, reverb_send);
  AddReverb(reverb_send, 0.22f, dry);

  // About -4 dBFS at the loudest; a 1 s fade in and a 1.5 s fade out meet at 0 across the loop.
  const std::vector<std::int16_t> pcm =
      MasterToPcm(dry, 0.63f, static_cast<std::int64_t>(synth::kRate),
                  static_cast<std::int64_t>(synth::kRate * 1.5));
  return WriteWav(pcm);
}

}  // namespace media
