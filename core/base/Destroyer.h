// Owner of a lazily created singleton: a static instance of Destroyer<T>
// deletes the object at unload. It is constant-initialised (zero), so that
// no constructor code runs for it at load and it may be used by accessors
// that run before its own turn in the start-up order.
#pragma once

template <typename T>
class Destroyer {
 public:
  constexpr Destroyer() = default;
  ~Destroyer() { delete m_pObject; }
  Destroyer(const Destroyer&) = delete;
  Destroyer& operator=(const Destroyer&) = delete;

  void SetObject(T* object) { m_pObject = object; }

 private:
  T* m_pObject = nullptr;
};
