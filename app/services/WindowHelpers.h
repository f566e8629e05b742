// Small helpers of the windows: menu captions from language texts and the
// language of the system.
#pragma once

#include <QString>

#include <cstdint>

// The caption with every "@" (the language documents' access-key mark)
// replaced by "&".
QString GetMenuWithAlt(const QString& caption);

// Locale information of the system; 0x1001 gives the English name of the
// system's language ("German"). "" when there is none.
inline constexpr int32_t kLocaleEnglishLanguage = 0x1001;
QString GetSystemLocalInfo(int32_t type);
