// The apartments as apartment*.cpp share them: where a call runs, and the
// references that an apartment holds on behalf of others (what Windows
// keeps as the stubs of its objects).
#pragma once

#include <objbase.h>
#include <windows.h>

#include <functional>
#include <memory>

namespace zelwin::detail {

// A single-threaded apartment, or the process's multithreaded one; shared by
// whoever may still call into it, and told apart from a later apartment of
// the same thread.
class Apartment;

using ApartmentPtr = std::shared_ptr<Apartment>;

// The thread of a single-threaded apartment; for the multithreaded one, the
// thread that entered it first.
DWORD ThreadOf(const Apartment& apartment);
bool HasEnded(const Apartment& apartment);
bool IsMultithreaded(const Apartment& apartment);

// The apartment of the calling thread: its own single-threaded one, or the
// process's multithreaded one when it entered that or when it exists and the
// thread entered none (as on Windows); null otherwise.
ApartmentPtr CurrentApartment();
// The apartment that thread threadId entered; null when it is in none.
ApartmentPtr ApartmentOfThread(DWORD threadId);

// Runs `call` in the apartment (see CallInApartment in zelwin/apartment.h).
HRESULT CallIn(const ApartmentPtr& apartment, const std::function<HRESULT()>& call);

// A reference that an apartment holds for another one: the object's iid
// interface, taken in the object's apartment, and the object's identity
// (its IUnknown, not held), which tells proxies of one object apart.
struct ExportedReference {
  ApartmentPtr apartment;
  IUnknown* object = nullptr;
  IUnknown* identity = nullptr;
  IID iid{};
};

// Takes a reference to the iid interface of `source`, an object of the
// apartment, in the apartment; the error of QueryInterface when it has none.
HRESULT Export(const ApartmentPtr& apartment, IUnknown* source, REFIID iid, ExportedReference& reference);
// Gives the reference back in its apartment and empties it; nothing is left
// to give back when that apartment has ended (its end gave back everything).
// A reference that is dropped instead stays with its apartment until the end.
void GiveBack(ExportedReference& reference);

// The two halves of CoMarshalInterThreadInterfaceInStream and
// CoGetInterfaceAndReleaseStream (apartment_proxies.cpp). Marshal takes a
// reference to the object behind `object` (through a proxy, to the object
// itself); Unmarshal consumes the reference and answers the object itself in
// its own apartment, a proxy in any other.
HRESULT Marshal(IUnknown* object, REFIID iid, ExportedReference& reference);
HRESULT Unmarshal(ExportedReference& reference, REFIID iid, void** ppv);

}  // namespace zelwin::detail
