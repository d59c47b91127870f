#pragma once

#include "platform/base/TAlignment.h"

#include <QChar>
#include <QFlags>
#include <QKeyCombination>
#include <functional>

class QObject;
class Exception;

// Handlers of the toolkit's events. Each takes the object that raised the event.
using TNotifyEvent = std::function<void(QObject* sender)>;
// Key pressed (Qt key code, in and out: 0 consumes the key).
using TKeyEvent = std::function<void(QObject* sender, int& key, Qt::KeyboardModifiers shift)>;
// Character typed (in and out: a null character consumes it; Enter is 13, Escape 27).
using TKeyPressEvent = std::function<void(QObject* sender, QChar& key)>;

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(QObject* sender, TCloseAction& action)>;
using TCloseQueryEvent = std::function<void(QObject* sender, bool& canClose)>;
using TExceptionEvent = std::function<void(QObject* sender, const Exception& e)>;

// Modal results, numbered as the buttons of the standard dialogs.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
constexpr int mrYes = 6;
constexpr int mrNo = 7;
constexpr int mrAll = 8;
constexpr int mrNoToAll = 9;
constexpr int mrYesToAll = 10;
constexpr int mrHelp = 11;

enum class TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog };
enum class TBorderIcon { biSystemMenu = 0x1, biMinimize = 0x2, biMaximize = 0x4 };
Q_DECLARE_FLAGS(TBorderIcons, TBorderIcon)
Q_DECLARE_OPERATORS_FOR_FLAGS(TBorderIcons)
enum class TPosition { poDesigned, poScreenCenter };

// How a control sits in its parent: stuck to an edge with its own height (top, bottom) or
// width (left, right), or filling what is left (client).
enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum class TMsgDlgBtn {
    mbYes = 0x1,
    mbNo = 0x2,
    mbOK = 0x4,
    mbCancel = 0x8,
    mbAbort = 0x10,
    mbRetry = 0x20,
    mbIgnore = 0x40,
    mbAll = 0x80,
    mbNoToAll = 0x100,
    mbYesToAll = 0x200,
    mbHelp = 0x400
};
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

// Languages of the translated screens.
constexpr int lgPortuguese = 1;
constexpr int lgSpanish = 2;
constexpr int lgEnglish = 3;
