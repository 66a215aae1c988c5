// The dialog side of the contract: the real module keeps it in every flow (one filter
// descriptor per settings dialog, disposed of once; every dialog disposed of; a dialog that
// cannot be loaded leaves everything as it was), and a fake module that breaks it is told so,
// one sentence per breach.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "dialog_fixture.h"
#include "toolbox/quickdraw.h"
#include "toolbox/text.h"

namespace {

using hostkit::BreachKind;
using ::testing::IsEmpty;

// Tests the host's dialog checks from both ends. The DialogContract tests run the real module,
// once for RMS and once for Noise, and the fixture's TearDown fails them on any note or dialog
// left over. FakeDialogModule puts one function in place of both module entries; it runs a body
// given by the test inside a settings dialog call, so a body can misuse the host services on
// purpose. The table test runs each body in kBreaches, matches the recorded breaches with the
// expected ones, and reports missing and surplus ones alike.
class DialogContract : public BothDialogs {};

INSTANTIATE_TEST_SUITE_P(Functions, DialogContract, ::testing::Values(kRMSDialog, kNoiseDialog),
                         ::testing::PrintToStringParamName());

TEST_P(DialogContract, EachSettingsDialogMakesOneFilterDescriptorAndDisposesOfIt) {
  // The counters run on across tests, so only differences from these values say anything about
  // this run.
  const ModalFilterCounts before = GetModalFilterCounts();
  const int32_t dialogs = LiveDialogCount();
  EXPECT_TRUE(Run("popup 8 9\ntype 4 \"3\"\nclick 1\npopup 8 9\nclick 2\nclick 1"));
  const ModalFilterCounts after = GetModalFilterCounts();
  EXPECT_EQ(after.created - before.created, 1) << "the custom dialog runs with the host's filter";
  EXPECT_EQ(after.disposed - before.disposed, 1);
  EXPECT_EQ(LiveDialogCount(), dialogs);
  const auto& registered = host().dialogs().registrations();
  // The window dialog is loaded and registered anew on each visit, not kept between them.
  ASSERT_EQ(registered.size(), 3u);
  EXPECT_EQ(registered[0].resourceID, F().settingsDialog);
  EXPECT_EQ(registered[1].resourceID, F().windowDialog);
  EXPECT_EQ(registered[2].resourceID, F().windowDialog);
  std::vector<std::string> moments;
  for (const auto& snapshot : SnapshotsOf(F().windowDialog)) moments.push_back(snapshot.moment);
  EXPECT_THAT(moments, ::testing::ElementsAre("as shown", "after line 2 (type 4 \"3\")",
                                              "after line 3 (click 1)", "as shown",
                                              "after line 5 (click 2)"))
      << "each hidden, and seen as it closed, before it was disposed of";
}

TEST_P(DialogContract, WithoutItsDialogTheSettingsDialogShowsAndSendsNothing) {
  host().knobs().refusedDialogs = {F().settingsDialog};
  const ModalFilterCounts before = GetModalFilterCounts();
  EXPECT_FALSE(Run("click 1"));
  // With no dialog to click in, the script is left over and noted. TookNote also removes that
  // note, which TearDown would otherwise report as a failure.
  EXPECT_TRUE(TookNote("the rest of the script was not used"));
  EXPECT_THAT(host().dialogs().snapshots(), IsEmpty());
  EXPECT_THAT(host().dialogs().registrations(), IsEmpty());
  EXPECT_THAT(SentMessages(), IsEmpty());
  // No descriptor may be made before the dialog has loaded, since this early way out would have to
  // dispose of it.
  EXPECT_EQ(GetModalFilterCounts().created, before.created);
  const RecordFields r = Record();
  EXPECT_EQ(r.ownChannel, kOwn);
  EXPECT_EQ(r.dialogLabel, nullptr);
  EXPECT_EQ(r.windowChoice, 1);
}

// A module made of two entries that run what a test gives them, with the real module's
// resource file, so that it can load the real dialogs and misuse them.
class FakeDialogModule : public ::testing::Test {
 protected:
  using Table = const HostServiceTable*;

  // Both functions share one Entry. The resource file is found from the real module's path, which
  // is what makes IDs such as 3910 loadable here.
  FakeDialogModule()
      : host_(std::make_unique<hostkit::Module>(
            std::array{Entry, Entry}, hostkit::Module::ResourcePathFor(RMSNOISE_MODULE_PATH))) {
    host_.assignExtensionRefs();
  }

  // Runs body inside a selector 9 call of RMS, with the script.
  void InDialogCall(const char* script, std::function<void(Table)> body) {
    host_.dialogs().setScript(hostkit::ParseDialogScript(script));
    body_ = std::move(body);
    SelectorParams params{};
    host_.call(hostkit::Function::RMS, kSelSettingsDialog, params);
    // Cleared after the call, so that a later call cannot run a body whose captured variables are
    // gone.
    body_ = nullptr;
  }

  hostkit::Host host_;

 private:
  // An entry is a plain function pointer and can carry no captured state, which is why the body is
  // kept in a static member. Every selector but the settings dialog's just answers 0.
  static intptr_t Entry(int32_t selector, SelectorParams*, Table table) {
    if (selector == kSelSettingsDialog && body_) body_(table);
    return 0;
  }
  static inline std::function<void(Table)> body_;
};

// Draw procedures that leave the port otherwise than they found it.
void LeavesSmallFont(DialogRef, int16_t) {
  // The host expects font 0 at size 0 when a draw procedure returns.
  TextFont(1);
  TextSize(9);
}
// Narrows the clip to the item's own box. For item 18 that is (270, 20, 282, 460), in the order
// top, left, bottom, right: a strip 12 high and 440 wide.
void LeavesItsClip(DialogRef dialog, int16_t item) {
  Rect box;
  ClipRect(GetDialogItemRect(dialog, item, &box));
}
void LeavesRed(DialogRef, int16_t) {
  const RGBColor red = {0xFFFF, 0, 0};
  RGBForeColor(&red);
}
void LeavesTheScreenCurrent(DialogRef, int16_t) {
  SetPort(GetScreenPort());
}
// Global, so that the saved state outlives the draw procedure and the test can dispose of it
// afterwards.
ThemeDrawingState gKeptState = nullptr;
// The item is drawn more than once. Saving only the first time keeps the count at one and avoids
// overwriting, and so losing, an earlier state.
void KeepsThemeState(DialogRef, int16_t) {
  if (gKeptState == nullptr) GetThemeDrawingState(&gKeptState);
}

// One misuse with all the breaches it has to cause. Each breach is given by its kind and a part of
// its sentence; the opening words that name the call are left out, as the test checks them
// separately.
struct BreachCase {
  const char* name;
  std::function<void(const HostServiceTable*)> body;
  std::vector<std::pair<BreachKind, const char*>> breaches;
};

// The table holds untyped entries, and ServiceType gives the function type that belongs to an
// index. Taking both from the same Index keeps a service from being called with another one's
// signature.
template <int Index>
typename ServiceType<Index>::type S(const HostServiceTable* table) {
  return reinterpret_cast<typename ServiceType<Index>::type>(table->entries[Index]);
}

// Loads the RMS settings dialog; the script's event for a modal loop is Cancel.
DialogRef Load(const HostServiceTable* t) {
  return S<kHostLoadDialog>(t)(3910);
}

// Keeps the order that the contract asks for, show, run, hide, so that any breach comes from what
// the caller has set up. The loop uses up the script's one event.
void ShowRunHide(const HostServiceTable* t, DialogRef dialog) {
  S<kHostShowDialog>(t)(dialog);
  int16_t hit = 0;
  S<kHostModalDialog>(t)(nullptr, &hit);
  S<kHostHideDialog>(t)(dialog);
}

// Item 18 is a user item, the kind that accepts a draw procedure. It is set before the dialog is
// shown, so the first drawing uses it already. Everything is put away at the end, which leaves the
// procedure as the only source of breaches.
void WithDrawProc(const HostServiceTable* t, ItemDrawProc proc) {
  DialogRef dialog = Load(t);
  S<kHostSetItemDrawProc>(t)(dialog, 18, proc);
  ShowRunHide(t, dialog);
  DisposeDialog(dialog);
}

// A body does everything right except the step under test, since any breach beyond those listed
// fails the case.
const BreachCase kBreaches[] = {
    {"a dialog kept",
     [](auto t) { Load(t); },
     {{BreachKind::DialogLeft,
       "the module did not dispose of dialog 3910 from HostLoadDialog before the call ended."}}},
    {"a dialog never hidden",
     [](auto t) { S<kHostShowDialog>(t)(Load(t)); },
     {{BreachKind::DialogLeftShown,
       "dialog 3910 was shown with HostShowDialog and never hidden with HostHideDialog."},
      {BreachKind::DialogLeft, "the module did not dispose of dialog 3910"}}},
    {"a dialog disposed of while shown",
     [](auto t) {
       // Disposing ends the showing too: neither DialogLeftShown nor DialogLeft is expected as
       // well.
       DialogRef dialog = Load(t);
       S<kHostShowDialog>(t)(dialog);
       DisposeDialog(dialog);
     },
     {{BreachKind::DialogDisposedWhileShown,
       "the module disposed of dialog 3910 while it was shown, without HostHideDialog."}}},
    {"a dialog shown twice",
     [](auto t) {
       // One hide is enough after two shows; showing is a state here, not a count.
       DialogRef dialog = Load(t);
       S<kHostShowDialog>(t)(dialog);
       S<kHostShowDialog>(t)(dialog);
       S<kHostHideDialog>(t)(dialog);
       DisposeDialog(dialog);
     },
     {{BreachKind::DialogShownTwice,
       "HostShowDialog was given dialog 3910, which is shown already."}}},
    {"a dialog hidden that is not shown",
     [](auto t) {
       DialogRef dialog = Load(t);
       S<kHostHideDialog>(t)(dialog);
       DisposeDialog(dialog);
     },
     {{BreachKind::DialogNotShown, "HostHideDialog was given dialog 3910, which is not shown."}}},
    {"an item of a disposed dialog",
     [](auto t) {
       // The host remembers a dialog after its disposal, so the sentence can still give the ID,
       // unlike that for a dialog it never gave out.
       DialogRef dialog = Load(t);
       DisposeDialog(dialog);
       S<kHostGetItemValue>(t)(dialog, 8);
     },
     {{BreachKind::DialogDisposedUsed,
       "HostGetItemValue was given dialog 3910, which the module has disposed of."}}},
    {"an item of a dialog the host did not give out",
     [](auto t) {
       // GetNewDialog goes past the host's own loading service, so the host has no record of this
       // dialog even while it exists.
       DialogRef own = GetNewDialog(3911);
       DialogRef given = Load(t);
       const Str255 text = MakeStr255("1");
       S<kHostSetItemText>(t)(own, 4, &text);
       DisposeDialog(own);
       DisposeDialog(given);
     },
     {{BreachKind::UnknownDialog,
       "HostSetItemText was given a dialog that the host did not give out."}}},
    {"an item beyond the list",
     [](auto t) {
       DialogRef dialog = Load(t);
       S<kHostGetItemRect>(t)(dialog, 40);
       DisposeDialog(dialog);
     },
     {{BreachKind::ItemOutOfRange,
       "HostGetItemRect was given item 40 of dialog 3910, which has 19 items."}}},
    {"items of the wrong kind",
     [](auto t) {
       // All three breaches have the same kind, so only the sentences tell them apart: item 8 is a
       // popup, 10 a radio button and 1 a push button.
       DialogRef dialog = Load(t);
       S<kHostSetItemOn>(t)(dialog, 8, 1);
       S<kHostSetPopupValue>(t)(dialog, 10, 1);
       S<kHostSetItemDrawProc>(t)(dialog, 1, LeavesSmallFont);
       DisposeDialog(dialog);
     },
     {{BreachKind::ItemWrongKind,
       "HostSetItemOn was given item 8 of dialog 3910, which is a popup, not a radio button or a "
       "check box."},
      {BreachKind::ItemWrongKind,
       "HostSetPopupValue was given item 10 of dialog 3910, which is a radio button, not a popup."},
      {BreachKind::ItemWrongKind,
       "HostSetItemDrawProc was given item 1 of dialog 3910, which is a push button, not a user "
       "item."}}},
    {"a window of no dialog registered",
     [](auto t) {
       const Str255 name = MakeStr255("RMS");
       S<kHostRegisterDialog>(t)(nullptr, &name, FourCharCode("DLOG"), 3910, 0, 8);
     },
     {{BreachKind::UnknownDialogWindow,
       "HostRegisterDialog was given a window that is not the window of a dialog the host gave "
       "out."}}},
    {"limits the wrong way round",
     [](auto t) {
       DialogRef dialog = Load(t);
       // When the limits cross, the answer is the minimum given, 5, and not the maximum 1.
       EXPECT_EQ(S<kHostGetItemNumber>(t)(dialog, 6, 5.0, 1.0), 5.0);
       DisposeDialog(dialog);
     },
     {{BreachKind::MinimumAboveMaximum,
       "HostGetItemNumber was given the minimum 5 above the maximum 1."}}},
    {"text drawn right-aligned",
     [](auto t) {
       const Str255 text = MakeStr255("x");
       const Rect box = {0, 0, 10, 100};
       S<kHostDrawText>(t)(&text, &box, -1);
     },
     {{BreachKind::JustificationUnknown,
       "HostDrawText got justification -1; it draws with 0 (left) or 1 (centred)."}}},
    {"a modal loop with nothing shown",
     [](auto t) {
       // Starts at 0, so the 2 below can only have been written by the host, which answers Cancel
       // rather than waiting for an event no dialog could receive.
       int16_t hit = 0;
       S<kHostModalDialog>(t)(nullptr, &hit);
       EXPECT_EQ(hit, 2);
     },
     {{BreachKind::ModalWithoutDialog,
       "HostModalDialog was called with no dialog shown; the host answered Cancel."}}},
    {"a filter descriptor kept",
     [](auto) { NewModalFilterUPP(nullptr); },
     {{BreachKind::FilterLeaked,
       "the module made 1 filter routine descriptor with NewModalFilterUPP and disposed of 0 "
       "before the call ended."}}},
    {"a filter descriptor disposed of twice",
     [](auto) {
       // The first disposal balances the creation, so no FilterLeaked is expected beside the
       // breach for the second.
       ModalFilterUPP filter = NewModalFilterUPP(nullptr);
       DisposeModalFilterUPP(filter);
       DisposeModalFilterUPP(filter);
     },
     {{BreachKind::FilterDisposedTwice,
       "the module disposed of a filter routine descriptor that was already disposed of, or that "
       "was never made, 1 time."}}},
    {"a modal loop with a disposed filter descriptor",
     [](auto t) {
       // Disposed of before the loop begins. The breach arises only when the loop hands an event
       // to the filter, so a dialog has to be shown and the script has to supply that event.
       ModalFilterUPP filter = NewModalFilterUPP(nullptr);
       DisposeModalFilterUPP(filter);
       DialogRef dialog = Load(t);
       S<kHostShowDialog>(t)(dialog);
       int16_t hit = 0;
       S<kHostModalDialog>(t)(filter, &hit);
       S<kHostHideDialog>(t)(dialog);
       DisposeDialog(dialog);
     },
     {{BreachKind::FilterInvokedDisposed,
       "a filter routine descriptor that was disposed of, or never made, was invoked while "
       "HostModalDialog handled an event of dialog 3910."}}},
    {"a draw procedure that leaves the small font",
     [](auto t) { WithDrawProc(t, LeavesSmallFont); },
     {{BreachKind::DrawingStateChanged,
       "the draw procedure of item 18 of dialog 3910 left the port with font 1 at size 9, not font "
       "0 at size 0."}}},
    {"a draw procedure that leaves its clip",
     [](auto t) { WithDrawProc(t, LeavesItsClip); },
     {{BreachKind::DrawingStateChanged,
       "the draw procedure of item 18 of dialog 3910 left the port with the clip on (270, 20, 282, "
       "460), not on the whole window (0, 0, 320, 480)."}}},
    {"a draw procedure that leaves its colour",
     [](auto t) { WithDrawProc(t, LeavesRed); },
     {{BreachKind::ForeColourChanged,
       "the draw procedure of item 18 of dialog 3910 left the text colour at (65535, 0, 0) instead "
       "of restoring (0, 0, 0)."}}},
    {"a draw procedure that leaves another port current",
     [](auto t) { WithDrawProc(t, LeavesTheScreenCurrent); },
     {{BreachKind::PortSwitched,
       "the draw procedure of item 18 of dialog 3910 left another port current than the one it was "
       "called with."}}},
    {"a draw procedure that keeps a theme state",
     [](auto t) { WithDrawProc(t, KeepsThemeState); },
     {{BreachKind::ThemeStateLeft,
       "the draw procedure of item 18 of dialog 3910 left 1 saved theme drawing state undisposed."},
      {BreachKind::ThemeStateLeft, "the module left 1 saved theme drawing state undisposed."}}},
    {"a port left in the small font before the loop",
     [](auto t) {
       DialogRef dialog = Load(t);
       // TextSize acts on the current port, so the dialog's port is made current first. The font
       // itself stays 0, which is why the sentence differs only in the size.
       SetPortDialogPort(dialog);
       TextSize(9);
       ShowRunHide(t, dialog);
       DisposeDialog(dialog);
     },
     {{BreachKind::DrawingStateChanged,
       "when HostModalDialog was called, the port of dialog 3910 had font 0 at size 9, not font 0 "
       "at size 0."}}},
};

// Each drawing is checked: a draw procedure's breach comes once for every time it was drawn.
TEST_F(FakeDialogModule, EachBreachOfTheDialogContractIsNamed) {
  const int32_t dialogs = LiveDialogCount();
  for (const BreachCase& c : kBreaches) {
    SCOPED_TRACE(c.name);
    // The single event is Cancel for bodies that run a modal loop; what a body without one leaves
    // in the script may be noted, and the notes are cleared below.
    InDialogCall("click 2", c.body);
    // A copy, so that matched breaches can be struck off one expectation after another.
    std::vector<hostkit::Breach> breaches = host_.breachRecords();
    for (const auto& want : c.breaches) {
      const BreachKind kind = want.first;
      const char* expected = want.second;
      const auto kept = [&](const hostkit::Breach& breach) {
        return breach.kind != kind || breach.sentence.find(expected) == std::string::npos;
      };
      // Moves the matches to the end and keeps the rest in order: of A, M, B with only M matching
      // it makes A, B, M, and taken points at M. Repeated breaches from several drawings are all
      // taken by one expectation.
      const auto taken = std::stable_partition(breaches.begin(), breaches.end(), kept);
      EXPECT_NE(taken, breaches.end()) << "missing: " << expected;
      for (auto it = taken; it != breaches.end(); ++it) {
        EXPECT_EQ(it->sentence.rfind("In the RMS selector 9 call, ", 0), 0u) << it->sentence;
      }
      // What is still in the list after the last expectation was not foreseen, and is reported
      // below.
      breaches.erase(taken, breaches.end());
    }
    for (const hostkit::Breach& breach : breaches) ADD_FAILURE() << "also: " << breach.sentence;
    // Host and script runner serve all cases, so without clearing, one case's breaches and notes
    // would count against the next.
    host_.clearBreaches();
    host_.dialogs().clearNotes();
    // Frees what KeepsThemeState saved. Resetting the pointer matters as well, as that procedure
    // saves a state only while it is null.
    if (gKeptState != nullptr) DisposeThemeDrawingState(gKeptState);
    gKeptState = nullptr;
  }
  // Some bodies leave a dialog behind on purpose, so an unchanged count shows that the host
  // cleaned up after each call.
  EXPECT_EQ(LiveDialogCount(), dialogs) << "the host disposes of what the module keeps";
}

TEST_F(FakeDialogModule, ADialogMissingFromTheResourcesIsNoted) {
  // A missing resource is no fault in the module's use of the service: it gets a null dialog back,
  // and the host takes a note instead of recording a breach.
  InDialogCall("", [](auto t) { EXPECT_EQ(S<kHostLoadDialog>(t)(4000), nullptr); });
  EXPECT_TRUE(host_.breaches().empty());
  ASSERT_EQ(host_.dialogs().notes().size(), 1u);
  EXPECT_EQ(host_.dialogs().notes()[0],
            "HostLoadDialog could not load dialog 4000: there is no DLOG 4000 in the resource "
            "chain.");
}

}  // namespace
