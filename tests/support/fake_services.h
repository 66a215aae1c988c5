// A service table for unit tests of the module's framework: every listed service records its
// index and integer arguments and gives a configurable answer; a test may also make a
// service throw. Only one fake table is active at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "abi/services.h"

namespace fake {

struct ServiceCall {
  int index;
  std::vector<int64_t> words;  // integer and pointer arguments, in order
  std::vector<double> doubles;
};

class FakeServices {
 public:
  FakeServices();
  ~FakeServices();
  FakeServices(const FakeServices&) = delete;
  FakeServices& operator=(const FakeServices&) = delete;

  const HostServiceTable* table() const { return &table_; }

  // The answer of an integer, boolean or pointer service (default 0).
  void Answer(int index, intptr_t value) { answers_[index] = value; }
  // The answer of a service that gives a text, made from its call.
  void AnswerText(int index, std::function<Str255(const ServiceCall&)> text) {
    texts_[index] = std::move(text);
  }
  // Runs before the service answers; may throw.
  void Before(int index, std::function<void(const ServiceCall&)> action) {
    actions_[index] = std::move(action);
  }

  const std::vector<ServiceCall>& calls() const { return calls_; }
  std::vector<int> indices() const;
  void Clear() { calls_.clear(); }

  static FakeServices* active;

  template <class R>
  R Respond(ServiceCall call) {
    calls_.push_back(call);
    auto action = actions_.find(call.index);
    if (action != actions_.end()) action->second(calls_.back());
    if constexpr (std::is_void_v<R>) {
      return;
    } else if constexpr (std::is_integral_v<R>) {
      return R(answers_[call.index]);
    } else if constexpr (std::is_pointer_v<R>) {
      return reinterpret_cast<R>(answers_[call.index]);
    } else if constexpr (std::is_same_v<R, Str255>) {
      auto text = texts_.find(calls_.back().index);
      return text == texts_.end() ? Str255{} : text->second(calls_.back());
    } else {
      return R{};
    }
  }

 private:
  HostServiceTable table_{};
  std::map<int, intptr_t> answers_;
  std::map<int, std::function<void(const ServiceCall&)>> actions_;
  std::map<int, std::function<Str255(const ServiceCall&)>> texts_;
  std::vector<ServiceCall> calls_;
};

template <class T>
void Note(ServiceCall& call, T value) {
  if constexpr (std::is_floating_point_v<T>) {
    call.doubles.push_back(value);
  } else if constexpr (std::is_pointer_v<T>) {
    call.words.push_back(int64_t(reinterpret_cast<intptr_t>(value)));
  } else {
    call.words.push_back(int64_t(value));
  }
}

template <int Index, class Fn>
struct Recorder;

template <int Index, class R, class... A>
struct Recorder<Index, R (*)(A...)> {
  static R Call(A... args) {
    ServiceCall call{Index, {}, {}};
    (Note(call, args), ...);
    return FakeServices::active->Respond<R>(std::move(call));
  }
};

inline FakeServices* FakeServices::active = nullptr;

inline FakeServices::FakeServices() {
  if (active != nullptr) throw std::logic_error("one fake service table at a time");
#define FAKE_ENTRY(index, name, result, args, resultWidth, arguments) \
  table_.entries[index] =                                             \
      reinterpret_cast<ServiceEntry>(&Recorder<index, typename ServiceType<index>::type>::Call);
  ABI_SERVICES(FAKE_ENTRY)
#undef FAKE_ENTRY
  active = this;
}

inline FakeServices::~FakeServices() {
  active = nullptr;
}

inline std::vector<int> FakeServices::indices() const {
  std::vector<int> result;
  for (const ServiceCall& call : calls_) result.push_back(call.index);
  return result;
}

}  // namespace fake
