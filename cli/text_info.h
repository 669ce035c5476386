#pragma once
// The fonts and texts of a movie, for `varnex info`.

#include "movie/model.h"

namespace cli {

void PrintTextInfo(const movie::Movie& movie);

}  // namespace cli
