/*
 * The alignments that TextField::setAlignment takes for its text.
 */
#pragma once

namespace vesperlock::platform {

// Each alignment has a fixed explicit number.
enum class TextAlignment { Left = 0, Right = 1, Center = 2, Justified = 3, Natural = 4 };

} // namespace vesperlock::platform
