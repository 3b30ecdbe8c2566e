#pragma once

class QCoreApplication;

// Qt's own texts (the buttons of message boxes, the common dialogs) in Simplified Chinese.

namespace platform {

// Installs Qt's Simplified Chinese translation on the application; false when it is missing.
bool load_qt_translations(QCoreApplication& app);

} // namespace platform
