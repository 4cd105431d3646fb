#pragma once

#include <QString>

namespace orvanta {

// Qt's own texts (the edit boxes' context menus, the message box's buttons) in Simplified
// Chinese, like every text of the program, whatever language the system is set to: Qt's
// translation qtbase_zh_CN from the program's resources where it carries one (Windows), else
// from the system's Qt translations (Debian's qt6-translations-l10n). Returns the file loaded,
// or an empty string where none was found (the texts then stay English).
QString InstallQtTranslation();

}  // namespace orvanta
