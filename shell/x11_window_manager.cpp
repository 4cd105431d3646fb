#include "shell/x11_window_manager.h"

#include <xcb/xcb.h>
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QWindow>
#include <functional>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace orvanta {
namespace {

// WM_NORMAL_HINTS flags (ICCCM 4.1.2.3).
constexpr uint32_t kMinimumSize = 16, kMaximumSize = 32;

template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_connection_t* qtConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* connection) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return screen ? screen->root : xcb_window_t(XCB_WINDOW_NONE);
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, false, uint16_t(std::strlen(name)), name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Window `window`'s property `property` of `type`, as 32-bit values (at most 1024 of them).
std::vector<uint32_t> values(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, false, window, property, type, 0, 1024),
                               nullptr),
        &std::free);
    if (!reply || reply->type != type || reply->format != 32) return {};
    const auto* first = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return std::vector<uint32_t>(first, first + xcb_get_property_value_length(reply.get()) / 4);
}

}  // namespace

std::optional<QRect> X11WorkArea() {
    xcb_connection_t* connection = qtConnection();
    if (!connection) return std::nullopt;
    const xcb_window_t root = rootWindow(connection);
    const std::vector<uint32_t> areas = values(connection, root, atom(connection, "_NET_WORKAREA"), XCB_ATOM_CARDINAL);
    if (areas.size() < 4) return std::nullopt;
    // One rectangle for each virtual desktop; the current one's.
    const std::vector<uint32_t> current =
        values(connection, root, atom(connection, "_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL);
    size_t desktop = current.empty() ? 0 : current[0];
    if (desktop >= areas.size() / 4) desktop = 0;
    const uint32_t* area = areas.data() + desktop * 4;
    return QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3]));
}

X11FrameAnswer X11FrameOfNewWindows() {
    X11FrameAnswer answer;
    xcb_connection_t* connection = qtConnection();
    if (!connection) return answer;
    const xcb_window_t root = rootWindow(connection);
    // A window manager that follows the desktop conventions names its own window here; where none
    // runs (yet), windows have no frame.
    answer.windowManager = X11FrameAnswer::WindowManager::None;
    if (values(connection, root, atom(connection, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW).empty()) return answer;
    answer.windowManager = X11FrameAnswer::WindowManager::Runs;
    const xcb_atom_t request = atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const std::vector<uint32_t> supported = values(connection, root, atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    if (request == XCB_ATOM_NONE || std::find(supported.begin(), supported.end(), request) == supported.end())
        return answer;

    // The window manager sets the frame it would draw on a window that asks, without showing it.
    // The answer is read back as a property, so no event is taken from Qt's own event queue.
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    // Of fixed size, as the program's window is: window managers leave the resize grip off those.
    std::array<uint32_t, 18> sizeHints{};
    sizeHints[0] = kMinimumSize | kMaximumSize;
    sizeHints[5] = sizeHints[6] = sizeHints[7] = sizeHints[8] = 1;  // minimum and maximum: 1 x 1
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                        uint32_t(sizeHints.size()), sizeHints.data());
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    xcb_send_event(connection, false, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    const xcb_atom_t extents = atom(connection, "_NET_FRAME_EXTENTS");
    std::optional<QMargins>& frame = answer.frame;
    for (int attempt = 0; attempt < 100; ++attempt) {  // a window manager answers within milliseconds
        const std::vector<uint32_t> told = values(connection, window, extents, XCB_ATOM_CARDINAL);
        if (told.size() >= 4) {  // left, right, top, bottom
            // A side wider than any screen is not a frame; the caller keeps room for one instead.
            if (std::all_of(told.begin(), told.begin() + 4, [](uint32_t side) { return side <= 4096; }))
                frame = QMargins(int(told[0]), int(told[2]), int(told[1]), int(told[3]));
            break;
        }
        QThread::msleep(2);
    }
    xcb_destroy_window(connection, window);
    xcb_flush(connection);
    return answer;
}

namespace {

// Looks at the X events Qt takes for the watched window: a new parent (the window manager's frame)
// or a new _NET_FRAME_EXTENTS; and for the root window a new _NET_WORKAREA (a panel come, gone or
// moved). Qt reads them itself; `changed` runs after it has.
class FrameWatch : public QObject, public QAbstractNativeEventFilter {
public:
    FrameWatch(xcb_window_t window, xcb_atom_t extents, xcb_window_t root, xcb_atom_t workArea,
               std::function<void()> changed)
        : window_(window), extents_(extents), root_(root), workArea_(workArea), changed_(std::move(changed)) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~FrameWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        bool ours = false;
        switch (event->response_type & 0x7f) {
            case XCB_REPARENT_NOTIFY:
                ours = reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window == window_;
                break;
            case XCB_PROPERTY_NOTIFY: {
                const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                ours = (property->window == window_ && property->atom == extents_) ||
                       (property->window == root_ && property->atom == workArea_);
                break;
            }
            default:
                break;
        }
        if (ours) QMetaObject::invokeMethod(this, changed_, Qt::QueuedConnection);
        return false;
    }

private:
    xcb_window_t window_;
    xcb_atom_t extents_;
    xcb_window_t root_;
    xcb_atom_t workArea_;
    std::function<void()> changed_;
};

}  // namespace

std::unique_ptr<QObject> WatchX11Frame(QWindow* window, std::function<void()> changed) {
    xcb_connection_t* connection = qtConnection();
    if (!connection || !window) return nullptr;
    return std::make_unique<FrameWatch>(xcb_window_t(window->winId()), atom(connection, "_NET_FRAME_EXTENTS"),
                                        rootWindow(connection), atom(connection, "_NET_WORKAREA"), std::move(changed));
}

}  // namespace orvanta
