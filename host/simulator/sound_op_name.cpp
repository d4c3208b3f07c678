// The names of the sound operations, for every program that prints the log.
#include "host/simulator/sound_stand_in.h"

namespace sound_stand_in {

const char* OpName(Op op) {
  switch (op) {
    case Op::Load: return "load";
    case Op::IsPlaying: return "is-playing";
    case Op::Play: return "play";
    case Op::SetVolume: return "volume";
    case Op::Stop: return "stop";
    case Op::Free: return "free";
  }
  return "?";
}

}  // namespace sound_stand_in
