// Ownership, removal notices, string lists and collections.
#include "platform/core/Classes.h"

#include "platform/core/LetterCase.h"

#include <cxxabi.h>
#include <algorithm>
#include <memory>
#include <typeinfo>

namespace platform {

// ---- TObject, TPersistent ----

String TObject::ClassName() const {
    // Demangles the dynamic class name; when demangling fails (Status not 0), the raw name from
    // typeid is used instead. Everything up to the last "::" is then cut off, so
    // "platform::TTable" has "::" at position 8 and substr(10) gives "TTable".
    int Status = 0;
    // __cxa_demangle allocates its result with malloc, so the unique_ptr frees it with std::free.
    std::unique_ptr<char, void (*)(void*)> Demangled(
        abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &Status), std::free);
    String Name = (Status == 0 && Demangled) ? String(Demangled.get()) : typeid(*this).name();
    size_t Colon = Name.rfind("::");
    return Colon == String::npos ? Name : Name.substr(Colon + 2);
}

// Double dispatch: a class that cannot copy Source itself hands the job to Source->AssignTo. The
// base AssignTo always throws, so one of the two classes must override its side for a copy to
// succeed.
void TPersistent::Assign(const TPersistent* Source) {
    if (Source == nullptr)
        throw EConvertError("Cannot assign a nil to a " + ClassName());
    Source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* Dest) const {
    throw EConvertError("Cannot assign a " + ClassName() + " to a " + Dest->ClassName());
}

// ---- TComponent ----

namespace {

// Removes only the first occurrence; an absent Item leaves List unchanged.
void EraseFirst(std::vector<TComponent*>& List, const TComponent* Item) {
    auto It = std::find(List.begin(), List.end(), Item);
    if (It != List.end())
        List.erase(It);
}

}  // namespace

// csDesigning is copied from the owner before insertion, so the owner's opInsert notice already
// sees it. During this constructor the new component is only a TComponent, so notice handlers must
// not cast it to its final class.
TComponent::TComponent(TComponent* AOwner) {
    if (AOwner == nullptr)
        return;
    if (AOwner->FComponentState.Contains(csDesigning))
        FComponentState.Include(csDesigning);
    AOwner->InsertComponent(this);
}

// Order matters: mark the whole tree csDestroying, tell watchers, destroy owned components, leave
// the owner (which tells the siblings), and only then clear references. References therefore still
// point here during every notice.
TComponent::~TComponent() {
    Destroying();
    // Tell every component that watches this one. Each is taken off both lists before it
    // is told, so a handler that destroys further components finds the lists consistent.
    while (!FFreeNotifies.empty()) {
        TComponent* Watcher = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        EraseFirst(Watcher->FFreeNotifies, this);
        Watcher->Notification(this, opRemove);
    }
    DestroyComponents();
    if (FOwner != nullptr)
        FOwner->RemoveComponent(this);
    // Every reference still pointing here forgets this component.
    for (TComponentReference* Reference : FReferences)
        Reference->FTarget = nullptr;
}

// ---- TComponentReference ----

void TComponentReference::Watch(TComponent* Target) {
    TComponent* Old = FTarget;
    if (Target == Old)
        return;
    if (Old != nullptr) {
        auto& List = Old->FReferences;
        // This reference was pushed onto Old's list when Old was set, so find always succeeds
        // here.
        List.erase(std::find(List.begin(), List.end(), this));
        // The watch is mutual: keep it while a reference either way still needs it.
        auto HeldBy = [](TComponent* Holder) {
            return [Holder](const TComponentReference* R) { return R->FHolder == Holder; };
        };
        // Example: a holder with two references to the same Old keeps its free notification until
        // the second reference moves away. It also keeps it while Old holds a reference back to
        // the holder, because FreeNotification links both sides at once.
        bool StillNeeded =
            FHolder == nullptr || std::any_of(List.begin(), List.end(), HeldBy(FHolder)) ||
            std::any_of(FHolder->FReferences.begin(), FHolder->FReferences.end(), HeldBy(Old));
        if (!StillNeeded)
            FHolder->RemoveFreeNotification(Old);
    }
    FTarget = Target;
    if (Target != nullptr) {
        Target->FReferences.push_back(this);
        if (FHolder != nullptr)
            FHolder->FreeNotification(Target);
    }
}

TComponent* TComponent::Components(int Index) const {
    if (Index < 0 || Index >= ComponentCount())
        throw ListIndexError(Index);
    return FComponents[static_cast<size_t>(Index)];
}

// An empty name never matches, so unnamed components cannot be found. The first owned component
// whose upper-cased name matches wins.
TComponent* TComponent::FindComponent(const String& AName) const {
    if (AName.empty())
        return nullptr;
    String Key = UpperCase(AName);
    for (TComponent* C : FComponents)
        if (UpperCase(C->FName) == Key)
            return C;
    return nullptr;
}

// Renaming only the letter case is allowed: FindComponent then finds this component itself. An
// empty name skips the uniqueness check, so any number of unnamed siblings may coexist.
void TComponent::SetName(const String& NewName) {
    if (NewName == FName)
        return;
    if (!NewName.empty() && !IsValidIdent(NewName))
        throw EComponentError("'" + NewName + "' is not a valid component name");
    if (FOwner != nullptr && !NewName.empty()) {
        TComponent* Other = FOwner->FindComponent(NewName);
        if (Other != nullptr && Other != this)
            throw EComponentError("A component named " + NewName + " already exists");
    }
    FName = NewName;
}

// The link is recorded on both sides. The duplicate check looks only at this side and relies on
// both lists being kept in step.
void TComponent::FreeNotification(TComponent* AComponent) {
    if (AComponent == nullptr || AComponent == this)
        return;
    // Components of one owner hear of each other through the owner anyway.
    if (FOwner != nullptr && AComponent->FOwner == FOwner)
        return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) != FFreeNotifies.end())
        return;
    FFreeNotifies.push_back(AComponent);
    AComponent->FFreeNotifies.push_back(this);
}

// Undoes both sides of the link; a missing link is a no-op on either side.
void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    if (AComponent == nullptr)
        return;
    EraseFirst(FFreeNotifies, AComponent);
    EraseFirst(AComponent->FFreeNotifies, this);
}

// The early return makes repeated calls harmless and stops the recursion at subtrees that are
// already marked.
void TComponent::Destroying() {
    if (FComponentState.Contains(csDestroying))
        return;
    FComponentState.Include(csDestroying);
    for (TComponent* C : FComponents)
        C->Destroying();
}

void TComponent::SetDesigning(bool Value) {
    if (Value)
        FComponentState.Include(csDesigning);
    else
        FComponentState.Exclude(csDesigning);
    for (TComponent* C : FComponents)
        C->SetDesigning(Value);
}

void TComponent::BeginLoading() {
    FComponentState.Include(csLoading);
}

// Loaded is virtual; an override that does not call the inherited Loaded leaves csLoading set.
void TComponent::EndLoading() {
    Loaded();
}

void TComponent::Loaded() {
    FComponentState.Exclude(csLoading);
}

// Dropping the link first means a destroyed component is never held in FFreeNotifies after its
// notice.
void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
    if (Operation == opRemove && AComponent != nullptr)
        RemoveFreeNotification(AComponent);
    // A handler may destroy components of this owner: tell only those still owned.
    std::vector<TComponent*> Snapshot = FComponents;
    // The notice is passed on from the newest owned component to the oldest.
    for (auto It = Snapshot.rbegin(); It != Snapshot.rend(); ++It)
        if (Owns(*It))
            (*It)->Notification(AComponent, Operation);
}

// The notice goes to this owner and, through the inherited Notification, to every component it
// owns, including the new one.
void TComponent::InsertComponent(TComponent* AComponent) {
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
    Notification(AComponent, opInsert);
}

// The notice comes before erasing, so the leaving component also hears of its own removal while
// still owned.
void TComponent::RemoveComponent(TComponent* AComponent) {
    Notification(AComponent, opRemove);
    EraseFirst(FComponents, AComponent);
    AComponent->FOwner = nullptr;
}

// Components are deleted newest first, because the loop always takes the back of the list.
void TComponent::DestroyComponents() {
    // Each owned component leaves this list in its own destructor, telling the others.
    while (!FComponents.empty())
        delete FComponents.back();
}

bool TComponent::Owns(const TComponent* AComponent) const {
    return std::find(FComponents.begin(), FComponents.end(), AComponent) != FComponents.end();
}

// ---- TStrings, TStringList ----

int TStrings::Add(const String& S) {
    // Appending through Insert at Count() lets a subclass's Insert handle appends too.
    int Index = Count();
    Insert(Index, S);
    return Index;
}

// The whole batch yields at most one OnChange.
void TStrings::AddStrings(const TStrings& Strings) {
    WithUpdatesHeld(*this, [&] {
        for (int I = 0; I < Strings.Count(); ++I)
            Add(Strings.Get(I));
    });
}

int TStrings::IndexOf(const String& S) const {
    for (int I = 0; I < Count(); ++I)
        if (Get(I) == S)
            return I;
    return -1;
}

// Example: {"a","b"} gives "a\nb\n", and an empty list gives "".
String TStrings::GetText() const {
    String Result;
    for (int I = 0; I < Count(); ++I)
        Result += Get(I) + "\n";
    return Result;
}

// A trailing "\n" adds no empty line: "a\nb\n" stops with Start equal to size and yields
// {"a","b"}, matching GetText. "a\n\nb" yields "a", "", "b". A "\r" is stripped only at the end of
// a line.
void TStrings::SetText(const String& Text) {
    WithUpdatesHeld(*this, [&] {
        Clear();
        size_t Start = 0;
        while (Start < Text.size()) {
            size_t End = Text.find('\n', Start);
            if (End == String::npos)
                End = Text.size();
            String Line = Text.substr(Start, End - Start);
            if (!Line.empty() && Line.back() == '\r')
                Line.pop_back();
            Add(Line);
            Start = End + 1;
        }
    });
}

void TStrings::Assign(const TPersistent* Source) {
    if (auto* Strings = dynamic_cast<const TStrings*>(Source)) {
        // Without this check, Clear would empty the source before copying from it.
        if (Strings == this)
            return;
        // AddStrings holds updates again inside this block; the counts nest, so only one OnChange
        // fires.
        WithUpdatesHeld(*this, [&] {
            Clear();
            AddStrings(*Strings);
        });
        return;
    }
    TPersistent::Assign(Source);
}

void TStrings::BeginUpdate() {
    ++FUpdateCount;
}

void TStrings::EndUpdate() {
    // An EndUpdate with no matching BeginUpdate is ignored. The flag is reset before the handler
    // runs.
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FChangedWhileUpdating) {
        FChangedWhileUpdating = false;
        if (OnChange)
            OnChange(this);
    }
}

void TStrings::Changed() {
    if (FUpdateCount > 0) {
        FChangedWhileUpdating = true;
        return;
    }
    if (OnChange)
        OnChange(this);
}

TStringList::TStringList(std::initializer_list<String> Strings) : FStrings(Strings) {}

void TStringList::CheckIndex(int Index) const {
    if (Index < 0 || Index >= Count())
        throw ListIndexError(Index);
}

String TStringList::Get(int Index) const {
    CheckIndex(Index);
    return FStrings[static_cast<size_t>(Index)];
}

void TStringList::Put(int Index, const String& S) {
    CheckIndex(Index);
    FStrings[static_cast<size_t>(Index)] = S;
    Changed();
}

// Index == Count() is accepted as an append. Every other index, including negatives, must already
// exist.
void TStringList::Insert(int Index, const String& S) {
    if (Index != Count())
        CheckIndex(Index);
    FStrings.insert(FStrings.begin() + Index, S);
    Changed();
}

void TStringList::Delete(int Index) {
    CheckIndex(Index);
    FStrings.erase(FStrings.begin() + Index);
    Changed();
}

void TStringList::Clear() {
    // Clearing an empty list fires no OnChange.
    if (FStrings.empty())
        return;
    FStrings.clear();
    Changed();
}

void TStringList::Sort() {
    // Each string is upper-cased once, beside itself.
    std::vector<std::pair<String, String>> Keyed;
    Keyed.reserve(FStrings.size());
    for (String& S : FStrings)
        Keyed.emplace_back(UpperCaseLetters(S), std::move(S));
    // Pairs compare by key and then by original string. Example: "b","A","a" become
    // ("A","A"),("A","a"),("B","b"), giving "A","a","b".
    std::sort(Keyed.begin(), Keyed.end());
    for (size_t I = 0; I < Keyed.size(); ++I)
        FStrings[I] = std::move(Keyed[I].second);
    Changed();
}

// ---- TCollectionItem, TCollection ----

TCollectionItem::TCollectionItem(TCollection* Collection) {
    // Without a collection the item stands alone and GetIndex gives -1. InsertItem runs before the
    // derived part of the item is built.
    if (Collection != nullptr)
        Collection->InsertItem(this);
}

TCollectionItem::~TCollectionItem() {
    if (FCollection != nullptr)
        FCollection->RemoveItem(this);
}

int TCollectionItem::GetIndex() const {
    return FCollection == nullptr ? -1 : IndexOfItem(FCollection->FItems, this);
}

// Example: in [A,B,C], moving A to 2 erases it ([B,C]) and inserts it at 2 ([B,C,A]). The list
// size is unchanged, so the range check on Value holds for the insert.
void TCollectionItem::SetIndex(int Value) {
    int Current = GetIndex();
    if (Current < 0 || Value == Current)
        return;
    auto& Items = FCollection->FItems;
    if (Value < 0 || Value >= static_cast<int>(Items.size()))
        throw ListIndexError(Value);
    Items.erase(Items.begin() + Current);
    Items.insert(Items.begin() + Value, this);
    Changed(true);
}

void TCollectionItem::Changed(bool AllItems) {
    // A null item tells the collection that every item changed.
    if (FCollection != nullptr)
        FCollection->ItemChanged(AllItems ? nullptr : this);
}

TCollection::TCollection(TItemFactory ItemFactory) : FItemFactory(std::move(ItemFactory)) {}

TCollection::~TCollection() {
    // Clear nests another hold, so the count goes from 1 to 2 and back to 1, never to 0. No Update
    // runs while items leave.
    FUpdateCount = 1;  // nothing to tell while the collection goes away
    Clear();
}

TCollectionItem* TCollection::Items(int Index) const {
    if (Index < 0 || Index >= Count())
        throw ListIndexError(Index);
    return FItems[static_cast<size_t>(Index)];
}

// If the factory throws, the hold is still released. Otherwise the single EndUpdate calls
// Update(nullptr) once.
TCollectionItem* TCollection::Add() {
    // Held back until the item is fully made, so Update never sees a half-built item.
    return WithUpdatesHeld(*this, [this] { return FItemFactory(this); });
}

void TCollection::Delete(int Index) {
    // Items checks the range; the item's destructor then removes it from FItems.
    delete Items(Index);
}

void TCollection::Clear() {
    // An empty collection calls no Update.
    if (FItems.empty())
        return;
    WithUpdatesHeld(*this, [this] {
        while (!FItems.empty())
            delete FItems.back();
    });
}

TCollectionItem* TCollection::FindItemID(int ID) const {
    for (TCollectionItem* Item : FItems)
        if (Item->FID == ID)
            return Item;
    return nullptr;
}

void TCollection::BeginUpdate() {
    ++FUpdateCount;
}

// Unlike TStrings, reaching 0 always calls Changed, even when nothing changed in between.
void TCollection::EndUpdate() {
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        Changed();
}

// The default Update does nothing; subclasses override it to react to changes.
void TCollection::Update(TCollectionItem*) {}

void TCollection::Changed() {
    if (FUpdateCount == 0)
        Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* Item) {
    Item->FCollection = this;
    // IDs count up from 0 and never go back. Example: three items get IDs 0, 1, 2; after deleting
    // 1, the next item gets 3.
    Item->FID = FNextID++;
    FItems.push_back(Item);
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item) {
    auto It = std::find(FItems.begin(), FItems.end(), Item);
    // Removing an item that is not in the list is tolerated; it is still detached and Changed
    // still runs.
    if (It != FItems.end())
        FItems.erase(It);
    Item->FCollection = nullptr;
    Changed();
}

void TCollection::ItemChanged(TCollectionItem* Item) {
    if (FUpdateCount == 0)
        Update(Item);
}

}  // namespace platform
