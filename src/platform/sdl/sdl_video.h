// SDL started for a window: the video driver of a display that is named,
// for as long as the owner lives (SDL_Quit when it goes, after everything
// else of SDL's).
#pragma once

#include "platform/open_result.h"

namespace vornellumbrik::platform {

class SdlVideo {
 public:
  // SDL started with the video driver of a display that is named, in SDL's
  // own order; an SDL_VIDEODRIVER of the user's is taken as it stands. A
  // driver for no display (the offscreen one, the console's KMS) is never
  // taken by chance. Refused, with the line to show, when there is no
  // display or none of them opens.
  static OpenResult<SdlVideo> open();
  // SDL_Quit (all but the audio, if left), unless abandoned.
  ~SdlVideo();
  // The display is gone: SDL is left as it is for the rest of the process,
  // since shutting it down would talk to the display again (and Xlib ends
  // the process at a connection it finds lost).
  void abandon() { abandoned_ = true; }
  // SDL's audio hangs (SdlTone::audioHangs): shutting it down would wait for
  // it. When the owner goes, all else of SDL is shut down, and the audio is
  // left to the process's end.
  void leaveAudio() { leaveAudio_ = true; }
  // All of SDL but its audio shut down now.
  static void shutDownAllButAudio();
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;

 private:
  SdlVideo() = default;
  bool abandoned_ = false;
  bool leaveAudio_ = false;
};

}  // namespace vornellumbrik::platform
