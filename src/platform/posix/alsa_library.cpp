// Loading libasound and resolving its functions.
#include "platform/posix/alsa_library.h"

#include <dlfcn.h>

#include <optional>

namespace vornellumbrik::platform {
namespace {

// Each function at the version a link against the library records, as its
// header declares it.
template <typename Function>
bool resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlvsym(library, name, "ALSA_0.9"));
  return function != nullptr;
}

std::optional<AlsaLibrary> loadNow() {
  // The runtime name of the ALSA library, as its package installs it.
  void* library = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return std::nullopt;
  AlsaLibrary alsa{};
  const bool all = resolve(library, "snd_lib_error_set_handler", alsa.libErrorSetHandler) &&
                   resolve(library, "snd_pcm_open", alsa.pcmOpen) &&
                   resolve(library, "snd_pcm_close", alsa.pcmClose) &&
                   resolve(library, "snd_pcm_set_params", alsa.pcmSetParams) &&
                   resolve(library, "snd_pcm_get_params", alsa.pcmGetParams) &&
                   resolve(library, "snd_pcm_sw_params_malloc", alsa.pcmSwParamsMalloc) &&
                   resolve(library, "snd_pcm_sw_params_free", alsa.pcmSwParamsFree) &&
                   resolve(library, "snd_pcm_sw_params_current", alsa.pcmSwParamsCurrent) &&
                   resolve(library, "snd_pcm_sw_params_set_start_threshold",
                           alsa.pcmSwParamsSetStartThreshold) &&
                   resolve(library, "snd_pcm_sw_params", alsa.pcmSwParams) &&
                   resolve(library, "snd_pcm_prepare", alsa.pcmPrepare) &&
                   resolve(library, "snd_pcm_drop", alsa.pcmDrop) &&
                   resolve(library, "snd_pcm_recover", alsa.pcmRecover) &&
                   resolve(library, "snd_pcm_wait", alsa.pcmWait) &&
                   resolve(library, "snd_pcm_writei", alsa.pcmWritei);
  if (!all) return std::nullopt;  // left loaded: unloading ALSA is not safe
  return alsa;
}

}  // namespace

const AlsaLibrary* AlsaLibrary::load() {
  static const std::optional<AlsaLibrary> alsa = loadNow();
  return alsa ? &*alsa : nullptr;
}

}  // namespace vornellumbrik::platform
