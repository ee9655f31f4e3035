// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/desktop/x_probe.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace vetrel::desktop_testing {

namespace {

// Answers questions about windows on an X server and sends the requests a pager would, over one
// xcb connection that the constructor opens and the destructor closes. Queries block for their
// reply, and a failed property or geometry query gives an empty result. Events gather in
// announcements_, which ReadEvents alone fills and nothing trims; the methods that count or list
// them call Sync first, so the effects of this connection's earlier requests are included. The
// queries use connection_ untested, so connected() must hold before they are called.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
// xcb allocates replies with malloc and hands them to the caller, so they need free, not delete. A
// failed request gives a null reply, which the holders below test for.
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

}  // namespace

XProbe::XProbe() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even on failure, and that too must be disconnected.
    // connection_ then stays null, which is what connected() reports.
    if (xcb_connection_has_error(c) != 0) {
        xcb_disconnect(c);
        return;
    }
    connection_ = c;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Mappings and moves of the root's children: the frames a manager makes, or bare windows.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root_, XCB_CW_EVENT_MASK, &mask);
    // Requests wait in xcb's buffer; without the flush, windows mapped before the first query
    // could go unheard.
    xcb_flush(c);
}

XProbe::~XProbe() {
    if (connection_ != nullptr) {
        xcb_disconnect(connection_);
    }
}

// The 0 (only_if_exists) makes the server create an unknown name, so NONE means that the request
// failed. Each call costs a round trip.
xcb_atom_t XProbe::Atom(const char* name) {
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::vector<std::uint32_t> XProbe::Property(xcb_window_t window, const char* name) {
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, window, Atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
        nullptr));
    // A property that the window lacks comes back as a reply of format 0, so this test covers it
    // too.
    if (!reply || reply->format != 32) {
        return {};
    }
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 12 bytes make 3 values. The request's 1024 counts 32-bit units, so
    // longer lists are cut there.
    return std::vector<std::uint32_t>(values,
                                      values + xcb_get_property_value_length(reply.get()) / 4);
}

std::set<std::string> XProbe::AtomNames(xcb_window_t window, const char* name) {
    std::set<std::string> names;
    for (const std::uint32_t atom : Property(window, name)) {
        const Reply<xcb_get_atom_name_reply_t> reply(
            xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atom), nullptr));
        if (reply) {
            // The name in the reply has no terminating zero, hence the explicit length.
            names.emplace(xcb_get_atom_name_name(reply.get()),
                          static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
        }
    }
    return names;
}

std::uint32_t XProbe::WmState(xcb_window_t window) {
    const std::vector<std::uint32_t> state = Property(window, "WM_STATE");
    return state.empty() ? 0 : state[0];
}

// A mapped window inside an unmapped ancestor is not viewable, so this is false for a client whose
// frame is hidden.
bool XProbe::IsViewable(xcb_window_t window) {
    const Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Climbs parent by parent: for client 30 in frame 20 on the root, the first pass moves to 20 and
// the second returns it. The root itself has no parent and is returned as is; a failed query
// returns the window reached so far.
xcb_window_t XProbe::TopLevel(xcb_window_t window) {
    for (;;) {
        const Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
        if (!tree || tree->parent == root_ || tree->parent == XCB_WINDOW_NONE) {
            return window;
        }
        window = tree->parent;
    }
}

QRect XProbe::OuterGeometry(xcb_window_t window) {
    const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(
        connection_, xcb_get_geometry(connection_, TopLevel(window)), nullptr));
    if (!geometry) {
        return {};
    }
    // X leaves the border out of width and height: 100 wide with a border of 2 spans 104.
    const int border = geometry->border_width;
    return QRect(geometry->x, geometry->y, geometry->width + 2 * border,
                 geometry->height + 2 * border);
}

QRect XProbe::ClientGeometry(xcb_window_t window) {
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    // A framed window's geometry gives its position relative to the frame, so its origin is
    // translated to root coordinates instead.
    const Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr));
    if (!geometry || !origin) {
        return {};
    }
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

xcb_window_t XProbe::ActiveWindow() {
    const std::vector<std::uint32_t> active = Property(root_, "_NET_ACTIVE_WINDOW");
    return active.empty() ? xcb_window_t{XCB_WINDOW_NONE} : active[0];
}

std::vector<xcb_window_t> XProbe::Stacking() {
    const std::vector<std::uint32_t> list = Property(root_, "_NET_CLIENT_LIST_STACKING");
    return std::vector<xcb_window_t>(list.begin(), list.end());
}

void XProbe::SendToRoot(xcb_window_t window, const char* type, const std::uint32_t (&data)[5]) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    // The window the request is about; the event itself goes to the root, where the manager
    // listens.
    message.window = window;
    message.type = Atom(type);
    std::memcpy(message.data.data32, data, sizeof data);
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
}

void XProbe::Iconify(xcb_window_t window) {
    SendToRoot(window, "WM_CHANGE_STATE", {kIconicState, 0, 0, 0, 0});
}

void XProbe::Activate(xcb_window_t window) {
    constexpr std::uint32_t kFromPager = 2;  // the source: a pager or task bar, not the program
    SendToRoot(window, "_NET_ACTIVE_WINDOW", {kFromPager, XCB_CURRENT_TIME, 0, 0, 0});
}

void XProbe::RequestClientSize(xcb_window_t window, QSize size) {
    // Width and height given, the window's own gravity, sent by a pager.
    constexpr std::uint32_t kFlags = (1u << 10) | (1u << 11) | (2u << 12);
    // Bits 8 and 9, for x and y, are clear, so the two zeros are not taken as a position.
    SendToRoot(window, "_NET_MOVERESIZE_WINDOW",
               {kFlags, 0, 0, static_cast<std::uint32_t>(size.width()),
                static_cast<std::uint32_t>(size.height())});
}

void XProbe::ReadEvents() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // The top bit marks events sent by a client with SendEvent; masking it leaves the plain
        // type.
        switch (event->response_type & 0x7f) {
            case XCB_MAP_NOTIFY: {
                const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
                announcements_.push_back({Announcement::mapped, map->window, QPoint()});
                break;
            }
            case XCB_UNMAP_NOTIFY: {
                const auto* unmap = reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
                announcements_.push_back({Announcement::unmapped, unmap->window, QPoint()});
                break;
            }
            case XCB_CONFIGURE_NOTIFY: {
                const auto* configure =
                    reinterpret_cast<const xcb_configure_notify_event_t*>(event);
                announcements_.push_back(
                    {Announcement::placed, configure->window, QPoint(configure->x, configure->y)});
                break;
            }
            // Gives a window's place before its first mapping, even if it never moves.
            case XCB_CREATE_NOTIFY: {
                const auto* create = reinterpret_cast<const xcb_create_notify_event_t*>(event);
                announcements_.push_back(
                    {Announcement::placed, create->window, QPoint(create->x, create->y)});
                break;
            }
            case XCB_REPARENT_NOTIFY: {
                // A window that comes back to the root (unmanaged) stands where the event says.
                const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
                // Inside a frame the event's position is relative to that frame, so it is not
                // recorded.
                if (reparent->parent == root_) {
                    announcements_.push_back(
                        {Announcement::placed, reparent->window, QPoint(reparent->x, reparent->y)});
                }
                break;
            }
            default:
                break;
        }
        std::free(event);
    }
}

// The root's mask covers only its direct children, so a client inside a frame needs its own
// selection. Sync makes sure it is in force on return.
void XProbe::WatchMapping(xcb_window_t window) {
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
    Sync();
}

// Counts over the probe's whole life; to measure one step, compare the counts before and after it.
int XProbe::Unmappings(xcb_window_t window) {
    Sync();
    int count = 0;
    for (const Announcement& a : announcements_) {
        count += a.kind == Announcement::unmapped && a.window == window ? 1 : 0;
    }
    return count;
}

// The focus is ignored; the request serves because it has a reply to wait for. A manager acts in
// its own time, so its response to SendToRoot may come later.
void XProbe::Sync() {
    // Every request before this one has been answered, so every event it caused has arrived.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    ReadEvents();
}

// Replays the announcements: placed (10,20), mapped, placed (10,20), placed (30,40) gives (10,20),
// (30,40).
std::vector<QPoint> XProbe::PositionsSinceMapped(xcb_window_t topLevel) {
    Sync();
    std::vector<QPoint> positions;
    bool mapped = false;
    // Kept apart from `last`, since (0,0) is also a real position.
    bool known = false;
    QPoint last;
    for (const Announcement& a : announcements_) {
        if (a.window != topLevel) {
            continue;
        }
        if (a.kind == Announcement::unmapped) {
            continue;
        }
        if (a.kind == Announcement::mapped) {
            mapped = true;
            // A new mapping starts the list afresh from the last known place.
            positions.clear();
            if (known) {
                positions.push_back(last);
            }
            continue;
        }
        known = true;
        last = a.position;
        // A resize also announces a position; only a change from the previous one counts, so a
        // return to an earlier place is listed again.
        if (mapped && (positions.empty() || positions.back() != last)) {
            positions.push_back(last);
        }
    }
    return positions;
}

}  // namespace vetrel::desktop_testing
