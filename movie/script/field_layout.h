#pragma once
// A scripted field's state as the text layout reads it: the one place where the script side of
// text meets the layout the renderer draws and scripts measure.

#include <memory>
#include <string>

#include "movie/model.h"
#include "movie/script/text_field.h"
#include "movie/text/text_layout.h"

namespace movie::script {

// The field's text, formats and settings laid out in the box of its character.
std::shared_ptr<const TextLayout> LayOutField(const TextFieldData& field,
                                              const EditText& character, const Movie& movie);

// Everything of a field the layout depends on, as one text: two fields look alike when these
// are equal, so a field is laid out again only when its look changed.
std::string FieldLook(const TextFieldData& field);

}  // namespace movie::script
