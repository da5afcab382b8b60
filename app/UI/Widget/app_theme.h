#pragma once

#include <QColor>
#include <QString>

// The named colours and the font of every screen. Every text colour keeps a contrast of at
// least 4.5:1 with each colour it is drawn on.
namespace AppTheme {

inline const QString kFontFamily = QStringLiteral("Noto Sans CJK JP");

// Also the tint of the translucent window.
inline const QColor kPrimary = QColor(0xEC, 0xF1, 0xFF);
// The tint of the first-run window.
inline const QColor kWizardTint = QColor(0xE2, 0xEA, 0xFF);
inline const QColor kAccent = QColor(0x1E, 0x5A, 0xA8);
inline const QColor kAccentPressed = QColor(0x15, 0x44, 0x82);
inline const QColor kAccentHovered = QColor(0x2A, 0x6C, 0xC2);
inline const QColor kDanger = QColor(0xC4, 0x3E, 0x14);
inline const QColor kDangerHovered = QColor(0xB2, 0x36, 0x10);
inline const QColor kDangerPressed = QColor(0x9C, 0x2F, 0x0D);
inline const QColor kHover = QColor(0xB8, 0xCB, 0xEF);
inline const QColor kHighlight = QColor(0xD2, 0xDE, 0xF7);
inline const QColor kDivider = QColor(0xC8, 0xD0, 0xDE);
inline const QColor kHintText = QColor(0x4A, 0x52, 0x63);
inline const QColor kLabel = QColor(0x22, 0x2B, 0x3A);
inline const QColor kErrorText = QColor(0xA3, 0x15, 0x15);
inline const QColor kLink = QColor(0x15, 0x53, 0xB8);
inline const QColor kDisabled = QColor(0xD6, 0xD9, 0xDE);
inline const QColor kDisabledText = QColor(0x55, 0x5C, 0x69);
inline const QColor kDialogStrip = QColor(0xF2, 0xF3, 0xF5);
inline const QColor kCloseHover = QColor(0xE8, 0x11, 0x23);
inline const QColor kSpinner = QColor(0x3A, 0x4A, 0x63);
// The Share pill and, while the screen is shared, the Stop pill; the text takes the badge's colour.
inline const QColor kSharePill = QColor(0xD3, 0xE2, 0xF8);
inline const QColor kStopPill = QColor(0xF6, 0xD5, 0xD3);

} // namespace AppTheme
