// libasound, loaded when the sound device is first wanted rather than linked:
// a run that plays no tone never maps the library, never relocates it and
// never reads the sound configuration. The functions the tone device calls,
// resolved by name, with the types of ALSA's own header.
#pragma once

#include <alsa/asoundlib.h>

namespace vornellumbrik::platform {

struct AlsaLibrary {
  decltype(&snd_lib_error_set_handler) libErrorSetHandler;
  decltype(&snd_pcm_open) pcmOpen;
  decltype(&snd_pcm_close) pcmClose;
  decltype(&snd_pcm_set_params) pcmSetParams;
  decltype(&snd_pcm_get_params) pcmGetParams;
  decltype(&snd_pcm_sw_params_malloc) pcmSwParamsMalloc;
  decltype(&snd_pcm_sw_params_free) pcmSwParamsFree;
  decltype(&snd_pcm_sw_params_current) pcmSwParamsCurrent;
  decltype(&snd_pcm_sw_params_set_start_threshold) pcmSwParamsSetStartThreshold;
  decltype(&snd_pcm_sw_params) pcmSwParams;
  decltype(&snd_pcm_prepare) pcmPrepare;
  decltype(&snd_pcm_drop) pcmDrop;
  decltype(&snd_pcm_recover) pcmRecover;
  decltype(&snd_pcm_wait) pcmWait;
  decltype(&snd_pcm_writei) pcmWritei;

  // The library (its runtime name, libasound.so.2), loaded and resolved the
  // first time it is asked for, on any thread; null when it is not installed
  // or lacks a function. Never unloaded.
  static const AlsaLibrary* load();
};

}  // namespace vornellumbrik::platform
