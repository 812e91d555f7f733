// The record behind the monitor's switch, against a real X server with real modes: while
// one lease's record stands, another lease switches nothing and restores nothing; a record
// whose lease has gone is given back before the next switch, so the mode recorded then is
// the desktop's again. And whatever another client left under the record's name, a run
// that ends on a key leaves every monitor as it should be and no record behind.
// The fixture first: it brings in Google Test before Xlib's macros.
#include "program_fixture.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>

#include <functional>

#include "monitors.h"
#include "platform/x11/desktop_record.h"
#include "platform/x11/errors.h"
#include "platform/x11/mode_record.h"
#include "platform/x11/monitor_mode.h"

namespace {

class DesktopRecordTest : public DisctrailTest {
protected:
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "Xorg on the dummy driver needs root here: its wrapper refuses other users "
                            "outside a console";
        }
        server = startXorgDummy();
        arrangeMonitors(server, ProgramMonitor::Right);
        display = connectTo(server.displayName());
        ASSERT_TRUE(display);
        // As in the program: refused requests recorded, not fatal.
        handleXErrors();
        desktop = readLayout(display.get());
        programMonitor = monitorNamed(desktop, "DUMMY0");
    }

    // A run's lease, made as its guardian makes it, on a connection of its own: gone
    // when that closes.
    struct HeldLease {
        DisplayHandle connection;
        Lease lease{None, 0};
    };
    HeldLease makeLease() {
        HeldLease held{connectTo(server.displayName())};
        expectXErrors(held.connection.get());
        held.lease = ::makeLease(held.connection.get());
        stopExpectingXErrors(held.connection.get());
        return held;
    }

    bool switchUnder(const HeldLease& held) {
        MonitorShown monitor{};
        return switchMonitor(display.get(), held.lease, programMonitor.x + 1, programMonitor.y + 1, monitor);
    }
    bool giveBackUnder(const HeldLease& held) { return giveMonitorBack(display.get(), held.lease); }

    Layout desktop;
    MonitorState programMonitor;
};

TEST_F(DesktopRecordTest, AnotherLeaseNeitherSwitchesNorRestoresWhileTheFirstLives) {
    const HeldLease first = makeLease();
    const HeldLease second = makeLease();
    const Layout switched = withMode(desktop, "DUMMY0", 640, 480);

    ASSERT_TRUE(switchUnder(first));
    EXPECT_EQ(describe(readLayout(display.get())), describe(switched));
    EXPECT_FALSE(switchUnder(second)) << "switched while another run holds the monitor";
    EXPECT_FALSE(giveBackUnder(second)) << "gave back a monitor another run holds";
    EXPECT_EQ(describe(readLayout(display.get())), describe(switched));

    EXPECT_TRUE(giveBackUnder(first));
    EXPECT_EQ(describe(readLayout(display.get())), describe(desktop));
    EXPECT_FALSE(giveBackUnder(first)) << "a record outlived its giving back";
}

TEST_F(DesktopRecordTest, ARecordWhoseLeaseHasGoneIsGivenBackBeforeTheNextSwitch) {
    HeldLease first = makeLease();
    ASSERT_TRUE(switchUnder(first));
    first.connection.reset();  // the run and its guardian both killed
    const Layout switched = withMode(desktop, "DUMMY0", 640, 480);
    EXPECT_EQ(describe(readLayout(display.get())), describe(switched)) << "with nobody left to restore";

    const HeldLease second = makeLease();
    ASSERT_TRUE(switchUnder(second));
    EXPECT_EQ(describe(readLayout(display.get())), describe(switched));
    // What the second recorded is the desktop's mode, not the first's 640x480.
    EXPECT_TRUE(giveBackUnder(second));
    EXPECT_EQ(describe(readLayout(display.get())), describe(desktop));
}

// What the tests write under the record's name: 32-bit items, or any type and format.
struct Written {
    Atom type = XA_CARDINAL;
    int format = 32;
    std::vector<long> items;
};

// The server's own ids, for records that name real things or things that do not exist.
struct ServerIds {
    Window root = None;
    RRCrtc crtc = 0;        // DUMMY0's
    RROutput output = 0;    // DUMMY0
    RRMode desktopMode = 0; // 1024x768
    RRMode pageMode = 0;    // 640x480
    RRMode otherMode = 0;   // 800x600
};

constexpr long kNoSuchResource = 0x1ffffff0;

// Leases a record may name.
struct Leases {
    Lease dead;         // its guardian gone: a window of a connection closed again, its id
                        // kept from any other client's window for the test
    Lease nowhere;      // a window id no client has ever had
    Lease otherToken;   // a live window marked as a lease, but with another token than the record's
};

struct RecordRow {
    const char* name;
    bool startSwitched;  // DUMMY0 at 640x480 before the run, as a run killed with its guardian leaves it
    std::function<Written(const ServerIds&, const Leases&)> record;
    bool endsSwitched;   // DUMMY0 at 640x480 after the run; otherwise as the desktop was arranged
};

void PrintTo(const RecordRow& row, std::ostream* out) { *out << row.name; }

// A record as a run writes it, with the ids given.
std::vector<long> recordItems(const Lease& lease, long crtc, long desktopMode, long switchedMode, long output,
                              long x = 1024, long y = 0) {
    return {kRecordFormat, static_cast<long>(lease.window), static_cast<long>(lease.token & 0xffffffffu),
            static_cast<long>(lease.token >> 32), crtc, desktopMode, x, y, RR_Rotate_0, switchedMode, 1, output};
}

class RecordTableTest : public DesktopRecordTest, public testing::WithParamInterface<RecordRow> {
protected:
    ServerIds serverIds() {
        ServerIds ids;
        Display* x = display.get();
        ids.root = DefaultRootWindow(x);
        XRRScreenResources* resources = XRRGetScreenResourcesCurrent(x, DefaultRootWindow(x));
        for (int i = 0; i < resources->noutput; ++i) {
            XRROutputInfo* info = XRRGetOutputInfo(x, resources, resources->outputs[i]);
            if (std::string(info->name) == "DUMMY0") {
                ids.output = resources->outputs[i];
                ids.crtc = info->crtc;
                for (int m = 0; m < info->nmode; ++m) {
                    for (int k = 0; k < resources->nmode; ++k) {
                        const XRRModeInfo& mode = resources->modes[k];
                        if (mode.id != info->modes[m]) {
                            continue;
                        }
                        RRMode* slot = mode.width == 1024 && mode.height == 768  ? &ids.desktopMode
                                       : mode.width == 640 && mode.height == 480 ? &ids.pageMode
                                       : mode.width == 800 && mode.height == 600 ? &ids.otherMode
                                                                                 : nullptr;
                        if (slot != nullptr && *slot == 0) {
                            *slot = mode.id;
                        }
                    }
                }
            }
            XRRFreeOutputInfo(info);
        }
        XRRFreeScreenResources(resources);
        return ids;
    }

    // DUMMY0 at 640x480 where it stands, as a run's switch leaves it.
    void switchDummy0(const ServerIds& ids) {
        Display* x = display.get();
        XRRScreenResources* resources = XRRGetScreenResourcesCurrent(x, DefaultRootWindow(x));
        RROutput output = ids.output;
        XRRSetCrtcConfig(x, resources, ids.crtc, CurrentTime, programMonitor.x, programMonitor.y, ids.pageMode,
                         RR_Rotate_0, &output, 1);
        XRRFreeScreenResources(resources);
        XSync(x, False);
    }

};

TEST_P(RecordTableTest, ARunThatEndsOnAKeyLeavesEveryMonitorRightAndNoRecord) {
    const RecordRow& row = GetParam();
    const ServerIds ids = serverIds();
    ASSERT_NE(ids.crtc, 0u);
    ASSERT_NE(ids.pageMode, 0u);
    ASSERT_NE(ids.otherMode, 0u) << "the dummy driver offers 800x600 on DUMMY0";
    Leases leases;
    // The server gives a closed connection's place, and with it the same window ids, to
    // the next client that connects: the connection made at once takes it and holds it,
    // so that neither the program's window nor its guardian's lease takes the dead
    // lease's id.
    leases.dead = makeLease().lease;
    const DisplayHandle holdsTheDeadLeasesPlace = connectTo(server.displayName());
    leases.nowhere = Lease{kNoSuchResource, 0x0123456789abcdefULL};
    // A lease that stands, made as a guardian makes it; the record names its window with
    // a token of another run's.
    const HeldLease standing = makeLease();
    leases.otherToken = Lease{standing.lease.window, ~standing.lease.token};
    if (row.startSwitched) {
        switchDummy0(ids);
    }
    const Written written = row.record(ids, leases);
    XChangeProperty(display.get(), DefaultRootWindow(display.get()),
                    XInternAtom(display.get(), "_DISCTRAIL_DESKTOP_MODE", False), written.type, written.format,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(written.items.data()),
                    static_cast<int>(written.items.size()));
    XSync(display.get(), False);

    ASSERT_NO_FATAL_FAILURE(startProgramAndWaitForWindow());
    // Dead as the row says, the program's own windows and lease made by now: the server
    // finds no such window (the test's connections ignore the refusal).
    for (const Window gone : {leases.dead.window, leases.nowhere.window}) {
        XWindowAttributes attributes;
        EXPECT_EQ(XGetWindowAttributes(display.get(), gone, &attributes), 0)
            << "window 0x" << std::hex << gone << " exists";
    }
    typeChord(display.get(), {XK_a});
    const ExitResult result = waitForProgramExit();
    EXPECT_TRUE(result.exited && result.status == 0) << result.describe();
    EXPECT_EQ(programErrors(), "");
    const Layout expected = row.endsSwitched ? withMode(desktop, "DUMMY0", 640, 480) : desktop;
    const LayoutWait wait = waitForLayout(display.get(), expected, kEndLimit);
    EXPECT_TRUE(wait.reached) << "the monitors are " << describe(wait.seen) << ", not " << describe(expected);
    EXPECT_FALSE(modeRecordStands(display.get())) << "a record was left on the root window";
}

const RecordRow kRecordRows[] = {
    {"TooShort", false, [](const ServerIds&, const Leases&) { return Written{XA_CARDINAL, 32, {kRecordFormat, 1, 2}}; },
     false},
    {"WrongType", false,
     [](const ServerIds& ids, const Leases& leases) {
         return Written{XA_INTEGER, 32,
                        recordItems(leases.dead, ids.crtc, ids.desktopMode, ids.pageMode, ids.output)};
     },
     false},
    {"WrongFormat", false, [](const ServerIds&, const Leases&) { return Written{XA_STRING, 8, {0x64697363}}; }, false},
    {"MoreOutputsThanItems", false,
     [](const ServerIds& ids, const Leases& leases) {
         std::vector<long> items =
             recordItems(leases.dead, ids.crtc, ids.desktopMode, ids.pageMode, ids.output);
         items[10] = 4;
         return Written{XA_CARDINAL, 32, items};
     },
     false},
    // The root window lives, but no guardian marked it: no lease, and no run holds the monitor.
    {"LiveWindowThatIsNoLease", false,
     [](const ServerIds& ids, const Leases&) {
         return Written{XA_CARDINAL, 32,
                        recordItems(Lease{ids.root, 1}, ids.crtc, ids.otherMode, ids.pageMode, ids.output)};
     },
     false},
    // A window stands under the record's window id, marked as a lease, but with another
    // run's token, as when the server has given a killed run's id to a new run's guardian:
    // the record is stale all the same. Its 640x480 is given back, then the run makes its
    // own switch and gives that back.
    {"LiveLeaseWithAnotherToken", true,
     [](const ServerIds& ids, const Leases& leases) {
         return Written{XA_CARDINAL, 32,
                        recordItems(leases.otherToken, ids.crtc, ids.desktopMode, ids.pageMode, ids.output)};
     },
     false},
    // The monitor shows the desktop's own mode, not what the dead run set: the record's
    // 800x600 is not put back over it.
    {"DeadLeaseTheMonitorNoLongerShows", false,
     [](const ServerIds& ids, const Leases& leases) {
         return Written{XA_CARDINAL, 32,
                        recordItems(leases.dead, ids.crtc, ids.otherMode, ids.pageMode, ids.output)};
     },
     false},
    // A killed run's 640x480 still on the monitor: given back, though the record names an
    // output that is no more (the monitor came back as another), or a mode that is gone
    // (it gets its preferred one).
    {"DeadLeaseNoSuchOutput", true,
     [](const ServerIds& ids, const Leases& leases) {
         return Written{XA_CARDINAL, 32,
                        recordItems(leases.dead, ids.crtc, ids.desktopMode, ids.pageMode, kNoSuchResource)};
     },
     false},
    // The same where the record's lease names a window no client has ever had.
    {"LeaseNamesNoWindowAtAll", true,
     [](const ServerIds& ids, const Leases& leases) {
         return Written{XA_CARDINAL, 32,
                        recordItems(leases.nowhere, ids.crtc, ids.desktopMode, ids.pageMode, ids.output)};
     },
     false},
    {"DeadLeaseNoSuchMode", true,
     [](const ServerIds& ids, const Leases& leases) {
         return Written{XA_CARDINAL, 32,
                        recordItems(leases.dead, ids.crtc, kNoSuchResource, ids.pageMode, ids.output)};
     },
     false},
    // A CRTC that is no more: nothing tells which monitor the record meant, so none is
    // touched for it; the run's own switch finds DUMMY0 at 640x480 already.
    {"DeadLeaseNoSuchCrtc", true,
     [](const ServerIds& ids, const Leases& leases) {
         return Written{XA_CARDINAL, 32,
                        recordItems(leases.dead, kNoSuchResource, ids.desktopMode, ids.pageMode, ids.output)};
     },
     true},
    {"PositionFarOutOfRange", false,
     [](const ServerIds& ids, const Leases& leases) {
         return Written{XA_CARDINAL, 32,
                        recordItems(leases.dead, ids.crtc, ids.desktopMode, ids.pageMode, ids.output,
                                    2147483000, 2147483000)};
     },
     false},
};

INSTANTIATE_TEST_SUITE_P(Records, RecordTableTest, testing::ValuesIn(kRecordRows),
                         [](const testing::TestParamInfo<RecordRow>& info) { return std::string(info.param.name); });

} // namespace
