#pragma once
// Whether a point lies in a button's hit area: the characters of its hit-test state, each taken
// by its bounds where the record places it.

#include "movie/model.h"

namespace movie {

// `x`, `y` in the button's own twips.
bool InButtonHitArea(const Movie& movie, const Button& button, double x, double y);

}  // namespace movie
