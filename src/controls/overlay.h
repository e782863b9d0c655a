// The mouse hooks a zoom panel binds to the layers it holds (see
// layercontrol.h): a layer calls one only while nothing is connected to its
// own matching mouse signal.
#pragma once

#include <Qt>
#include <functional>

class QObject;
class QWidget;

// `Owner` tells a panel whether the hook is still its own when it unbinds.
template <typename Buttons> struct TMouseHook {
    using Handler =
        std::function<void(QWidget* sender, Buttons buttons, Qt::KeyboardModifiers shift, int x, int y)>;
    const QObject* Owner = nullptr;
    Handler Call;

    explicit operator bool() const { return static_cast<bool>(Call); }
    void Clear()
    {
        Owner = nullptr;
        Call = nullptr;
    }
};

// Press and release name the button that changed; a move carries all held ones.
using TMouseButtonHook = TMouseHook<Qt::MouseButton>;
using TMouseMoveHook = TMouseHook<Qt::MouseButtons>;
