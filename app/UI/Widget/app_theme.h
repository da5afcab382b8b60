#pragma once

#include <QColor>
#include <QString>

// The named colours and the font of every screen.
namespace AppTheme {

inline const QString kFontFamily = QStringLiteral("Noto Sans CJK JP");

// Also the tint of the translucent window.
inline const QColor kPrimary = QColor(0xEC, 0xF1, 0xFF);
inline const QColor kAccent = QColor(0x1E, 0x5A, 0xA8);
inline const QColor kAccentPressed = QColor(0x15, 0x44, 0x82);
inline const QColor kAccentHovered = QColor(0x2A, 0x6C, 0xC2);
inline const QColor kHover = QColor(0x8A, 0xA6, 0xD6);
inline const QColor kHighlight = QColor(0xD2, 0xDE, 0xF7);
inline const QColor kDivider = QColor(0xC8, 0xD0, 0xDE);
inline const QColor kHintText = QColor(0x8A, 0x93, 0xA3);
inline const QColor kLabel = QColor(0x22, 0x2B, 0x3A);
inline const QColor kErrorText = QColor(0xC6, 0x28, 0x28);
inline const QColor kLink = QColor(0x1A, 0x62, 0xD0);
inline const QColor kDisabled = QColor(0xD6, 0xD9, 0xDE);
inline const QColor kDisabledText = QColor(0x9A, 0x9F, 0xA8);
inline const QColor kDialogStrip = QColor(0xF2, 0xF3, 0xF5);
inline const QColor kCloseHover = QColor(0xE8, 0x11, 0x23);
inline const QColor kSpinner = QColor(0x3A, 0x4A, 0x63);

} // namespace AppTheme
