#pragma once
// The sounds and soundtracks of a movie, for `varnex info`.

#include "movie/model.h"

namespace cli {

void PrintSoundInfo(const movie::Movie& movie);

}  // namespace cli
