#pragma once

#include <QString>

namespace mivo::qt {

// The message and prompt windows take their type as text; the program speaks of
// 0 error, 1 warning and 2 information. Any other number shows as information.
QString DialogTypeText(int type);

inline constexpr int kDialogError = 0;
inline constexpr int kDialogWarning = 1;
inline constexpr int kDialogInformation = 2;

} // namespace mivo::qt
