// Ownership, removal notices and designing state of components.
#include <gtest/gtest.h>

#include <utility>

#include "platform/core/Classes.h"

using namespace platform;

namespace {

// Records the removal notices it hears and forgets a watched component when told,
// as every component that keeps a pointer must.
class TWatcher : public TComponent {
  public:
    using TComponent::TComponent;
    // Destroying() runs in the destructor body, while TWatcher's own members are still alive and
    // before ~TComponent runs.
    ~TWatcher() override { Destroying(); }

    // Keeps C and asks it for a removal notice; a null C just clears Watched.
    void Watch(TComponent* C) {
        Watched = C;
        if (C)
            C->FreeNotification(this);
    }
    TComponent* Watched = nullptr;
    std::vector<TComponent*> Removed;
    std::function<void(TComponent*)> OnRemove;
    bool WasLoaded = false;

  protected:
    // The base sees every notice first; only opRemove is then recorded. Watched is cleared if it
    // was the removed component, and OnRemove runs last, so a test can delete other components in
    // the middle of a notice.
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation != opRemove)
            return;
        Removed.push_back(AComponent);
        if (AComponent == Watched)
            Watched = nullptr;
        if (OnRemove)
            OnRemove(AComponent);
    }
    // WasLoaded is set after the base Loaded, which lets a test see that Loaded was reached.
    void Loaded() override {
        TComponent::Loaded();
        WasLoaded = true;
    }
};

// True if C is anywhere in List.
bool Contains(const std::vector<TComponent*>& List, const TComponent* C) {
    return std::find(List.begin(), List.end(), C) != List.end();
}

}  // namespace

// A, B and C share Form as owner. Deleting C must reach A, which asked, and also B, which did not.
// Form must be left holding A and B.
TEST(Component, DestroyingAnOwnedComponentTellsItsSiblings) {
    TComponent Form(nullptr);
    auto* A = new TWatcher(&Form);
    auto* B = new TWatcher(&Form);
    auto* C = new TComponent(&Form);
    A->Watch(C);
    delete C;
    EXPECT_EQ(A->Watched, nullptr);
    EXPECT_TRUE(Contains(B->Removed, C));
    EXPECT_EQ(Form.ComponentCount(), 2);
}

// The two watchers have different owners, so FreeNotification is the only link; each watches the
// other.
TEST(Component, FreeNotificationWorksAcrossOwners) {
    TComponent FormA(nullptr);
    TComponent FormB(nullptr);
    auto* Watcher = new TWatcher(&FormA);
    auto* Other = new TWatcher(&FormB);
    Watcher->Watch(Other);
    Other->Watch(Watcher);  // both ways at once
    delete Other;
    EXPECT_EQ(Watcher->Watched, nullptr);
    // After the notice nothing refers to the dead component any more.
    auto* Next = new TComponent(&FormB);
    // Next is never watched by Watcher, so its deletion must not add to Removed, which keeps the
    // single entry for Other.
    delete Next;
    EXPECT_EQ(Watcher->Removed.size(), 1u);
}

TEST(Component, RemoveFreeNotificationStopsTheNotice) {
    TComponent FormA(nullptr);
    TComponent FormB(nullptr);
    auto* Watcher = new TWatcher(&FormA);
    auto* Other = new TComponent(&FormB);
    // Asking and then withdrawing before the delete leaves Watcher with no notice.
    Other->FreeNotification(Watcher);
    Other->RemoveFreeNotification(Watcher);
    delete Other;
    EXPECT_TRUE(Watcher->Removed.empty());
}

// Deleting Form frees Panel and, through Panel, Deep; Watcher, under a separate owner, must still
// hear of Deep.
TEST(Component, OwnerFreesWhatItOwnsAndTellsWatchersElsewhere) {
    auto* Form = new TComponent(nullptr);
    auto* Panel = new TComponent(Form);
    auto* Deep = new TComponent(Panel);
    TComponent Other(nullptr);
    auto* Watcher = new TWatcher(&Other);
    Watcher->Watch(Deep);
    delete Form;  // ASan reports a leak or double free if ownership is wrong
    EXPECT_EQ(Watcher->Watched, nullptr);
}

// Deleting Trigger notifies its siblings, and Killer's handler deletes Victim partway through
// those notices. Form must end with Killer first and Bystander second, and Bystander must still
// have heard of Trigger.
TEST(Component, ComponentDestroyedWhileBeingNotifiedIsSafe) {
    TComponent Form(nullptr);
    TWatcher* Victim = new TWatcher(&Form);
    auto* Killer = new TWatcher(&Form);
    auto* Bystander = new TWatcher(&Form);
    auto* Trigger = new TComponent(&Form);
    // On hearing of the trigger, the killer destroys a sibling that may not have been told.
    Killer->OnRemove = [&Victim, Trigger](TComponent* C) {
        // Victim is nulled before the delete, so a repeated notice about Trigger returns here
        // instead of deleting it twice.
        if (C != Trigger || Victim == nullptr)
            return;
        TWatcher* Doomed = Victim;
        Victim = nullptr;
        delete Doomed;
    };
    delete Trigger;
    EXPECT_EQ(Form.ComponentCount(), 2);
    EXPECT_EQ(Form.Components(0), Killer);
    EXPECT_TRUE(Contains(Bystander->Removed, Trigger));
}

// Both watchers sit under FormB and watch Source under FormA. Whichever hears of Source first
// deletes the other, so FormB ends with one component.
TEST(Component, WatchedComponentDestroyedByAWatcherDuringFreeNotices) {
    TComponent FormA(nullptr);
    TComponent FormB(nullptr);
    auto* Source = new TComponent(&FormA);
    TWatcher* First = new TWatcher(&FormB);
    TWatcher* Second = new TWatcher(&FormB);
    First->Watch(Source);
    Second->Watch(Source);
    // Whoever hears of the source first destroys the other watcher.
    First->OnRemove = [&](TComponent* C) {
        if (C != Source || Second == nullptr)
            return;
        // std::exchange nulls the shared pointer before the delete, so any later call to either
        // handler sees null and returns.
        TWatcher* Partner = std::exchange(Second, nullptr);
        delete Partner;
    };
    Second->OnRemove = [&](TComponent* C) {
        if (C != Source || First == nullptr)
            return;
        TWatcher* Partner = std::exchange(First, nullptr);
        delete Partner;
    };
    delete Source;
    EXPECT_EQ(FormB.ComponentCount(), 1);
}

// csDesigning on Child follows Form's setting both on and off; a component with no owner starts
// without it.
TEST(Component, DesigningIsInheritedFromADesigningOwner) {
    TComponent Form(nullptr);
    Form.SetDesigning(true);
    auto* Child = new TComponent(&Form);
    EXPECT_TRUE(Child->GetComponentState().Contains(csDesigning));
    Form.SetDesigning(false);
    EXPECT_FALSE(Child->GetComponentState().Contains(csDesigning));
    TComponent Loose(nullptr);
    EXPECT_FALSE(Loose.GetComponentState().Contains(csDesigning));
}

// Names compare without case: "GRID1" finds A, and "grid1" is refused for B. A leading digit and a
// space are both refused, and A may take its own name again.
TEST(Component, NamesAreIdentifiersUniqueWithinTheOwner) {
    TComponent Form(nullptr);
    auto* A = new TComponent(&Form);
    auto* B = new TComponent(&Form);
    A->SetName("Grid1");
    EXPECT_EQ(Form.FindComponent("GRID1"), A);
    EXPECT_THROW(B->SetName("grid1"), EComponentError);
    EXPECT_THROW(B->SetName("1Grid"), EComponentError);
    EXPECT_THROW(B->SetName("My Grid"), EComponentError);
    B->SetName("Grid2");
    A->SetName("Grid1");  // its own name again
    EXPECT_EQ(B->GetName(), "Grid2");
}

// BeginLoading sets csLoading; by the time EndLoading returns, csLoading is cleared and Loaded has
// run.
TEST(Component, LoadingStateEndsWithLoaded) {
    TComponent Form(nullptr);
    auto* W = new TWatcher(&Form);
    W->BeginLoading();
    EXPECT_TRUE(W->GetComponentState().Contains(csLoading));
    W->EndLoading();
    EXPECT_FALSE(W->GetComponentState().Contains(csLoading));
    EXPECT_TRUE(W->WasLoaded);
}

// ClassName gives the dynamic type through a TComponent pointer, with no namespace, even though
// TWatcher sits in an anonymous namespace.
TEST(Component, ClassNameIsTheDynamicClassWithoutNamespace) {
    TComponent Form(nullptr);
    TComponent* W = new TWatcher(&Form);
    EXPECT_EQ(W->ClassName(), "TWatcher");
    EXPECT_EQ(Form.ClassName(), "TComponent");
}

namespace {

// A component that keeps two watched references and records, at each removal notice,
// whether its first reference still pointed at the removed component.
class TRefHolder : public TComponent {
  public:
    using TComponent::TComponent;
    // Both references are built with this holder.
    TComponentRef<TComponent> First{this};
    TComponentRef<TComponent> Second{this};
    std::vector<bool> FirstSetWhenTold;

  protected:
    // The check runs before the base Notification, so the entry shows whether First still pointed
    // at the removed component when the holder was told.
    void Notification(TComponent* AComponent, TOperation Operation) override {
        if (Operation == opRemove)
            FirstSetWhenTold.push_back(First.Get() == AComponent);
        TComponent::Notification(AComponent, Operation);
    }
};

}  // namespace

// Two references to one target give a single notice, taken while First was still set, and
// afterwards both references are null.
TEST(ComponentRef, TargetsDestructionClearsEveryReferenceAfterTheHolderHeardOfIt) {
    // Holder and target of different owners, so only the reference makes them watch.
    TComponent OwnerA(nullptr), OwnerB(nullptr);
    auto* Holder = new TRefHolder(&OwnerA);
    auto* Target = new TComponent(&OwnerB);
    Holder->First = Target;
    Holder->Second = Target;
    delete Target;
    EXPECT_EQ(Holder->First.Get(), nullptr);
    EXPECT_EQ(Holder->Second.Get(), nullptr);
    EXPECT_EQ(Holder->FirstSetWhenTold, std::vector<bool>{true});
}

// Once First moves to New, Second still holds Old, so Old's deletion is still heard. After First
// is set to null, nothing refers to New and its deletion brings no notice.
TEST(ComponentRef, SettingAnotherTargetStopsWatchingTheOldOnlyWhenNoReferenceNeedsIt) {
    TComponent OwnerA(nullptr), OwnerB(nullptr);
    auto* Holder = new TRefHolder(&OwnerA);
    auto* Old = new TComponent(&OwnerB);
    auto* New = new TComponent(&OwnerB);
    Holder->First = Old;
    Holder->Second = Old;
    Holder->First = New;  // Second still needs Old
    delete Old;
    EXPECT_EQ(Holder->Second.Get(), nullptr);
    EXPECT_EQ(Holder->FirstSetWhenTold.size(), 1u);
    Holder->First = nullptr;
    delete New;  // no longer watched: the holder hears nothing
    EXPECT_EQ(Holder->FirstSetWhenTold.size(), 1u);
}

// Each holds a reference to the other; deleting Holder must clear Target->First, so that deleting
// Target afterwards never reaches the freed Holder.
TEST(ComponentRef, HolderDestroyedFirstLeavesNothingBehindInTheTarget) {
    TComponent OwnerA(nullptr), OwnerB(nullptr);
    auto* Holder = new TRefHolder(&OwnerA);
    auto* Target = new TRefHolder(&OwnerB);
    Holder->First = Target;
    Target->First = Holder;  // watched both ways
    delete Holder;
    EXPECT_EQ(Target->First.Get(), nullptr);
    delete Target;  // under the sanitizers: no stale reference is touched
}
