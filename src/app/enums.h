#pragma once

namespace velmora {

// Interface language; stored in settings.json by variant name.
enum class Language { English, Portuguese, Spanish, French, Chinese, Dutch };

}  // namespace velmora
