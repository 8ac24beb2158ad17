// How every procedure of the skin control keeps its errors to itself: it runs its body
// through Trap, which reports a failure under the procedure's name and returns; the rest of
// the body is skipped and nothing reaches the window that wears the control.
#pragma once

#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "skin/ErrorLog.h"
#include "skin/Fault.h"
#include "skin/ProcedureNames.h"

namespace varnok::skin {

inline constexpr const char* kModuleName = "zrForms";

// A run-time error of the control's own, with the platform's error number.
class RuntimeError : public std::runtime_error {
 public:
  RuntimeError(int number, const std::string& description)
      : std::runtime_error(description), number_(number) {}
  int Number() const { return number_; }

 private:
  int number_;
};

// The decimal error number of an exception: its own number, a system error's code, 7 (out
// of memory) and 9 (subscript out of range) as Windows numbers them; empty when it has none.
inline std::string ErrorNumber(const std::exception& error) {
  if (auto* own = dynamic_cast<const RuntimeError*>(&error)) return std::to_string(own->Number());
  if (auto* system = dynamic_cast<const std::system_error*>(&error)) {
    return std::to_string(system->code().value());
  }
  if (dynamic_cast<const std::bad_alloc*>(&error)) return "7";
  if (dynamic_cast<const std::out_of_range*>(&error)) return "9";
  return {};
}

// A failure inside a procedure that has no error log at hand (a drawing primitive, a colour
// lookup, the hook engine's table calls): it carries that procedure's name to the nearest
// Trap, which reports it under that name, as the procedure would have itself.
class ProcedureError : public std::runtime_error {
 public:
  ProcedureError(const char* procedure, std::string number, const std::string& description)
      : std::runtime_error(description), procedure_(procedure), number_(std::move(number)) {}
  const char* Procedure() const { return procedure_; }
  const std::string& Number() const { return number_; }

 private:
  const char* procedure_;
  std::string number_;
};

// Runs a procedure's body; a failure leaves it named after the innermost procedure.
template <class F>
decltype(auto) Named(const char* procedure, F&& body) {
  try {
    return std::forward<F>(body)();
  } catch (const ProcedureError&) {
    throw;
  } catch (const std::exception& error) {
    throw ProcedureError(procedure, ErrorNumber(error), error.what());
  } catch (...) {
    throw ProcedureError(procedure, "", "Unknown error");
  }
}

// Reports a failure that a procedure handed back as a value instead of throwing it.
inline void Report(ErrorLog& log, const Fault& fault) {
  log.LogError(true, std::to_string(fault.number), fault.description, kModuleName, fault.procedure);
}

template <class F>
void Trap(ErrorLog& log, const char* procedure, F&& body) noexcept {
  try {
    std::forward<F>(body)();
  } catch (const ProcedureError& error) {
    try {
      log.LogError(true, error.Number(), error.what(), kModuleName, error.Procedure());
    } catch (...) {
    }
  } catch (const std::exception& error) {
    // A report that fails in turn is dropped: the control must not fail its window.
    try {
      log.LogError(true, ErrorNumber(error), error.what(), kModuleName, procedure);
    } catch (...) {
    }
  } catch (...) {
    try {
      log.LogError(true, "", "Unknown error", kModuleName, procedure);
    } catch (...) {
    }
  }
}

}  // namespace varnok::skin
