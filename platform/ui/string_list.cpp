/*
 * Holds the strings and reports edits through Changed, which calls OnChange at once or, inside an
 * update group, only notes that a notice is due.
 */
#include "platform/ui/string_list.h"

#include <algorithm>

namespace quellar::ui {

const std::string& TStringList::operator[](int i) const {
  // The result is a reference, so the fallback string has to outlive the call.
  static const std::string empty;
  return (i >= 0 && i < Count()) ? items_[static_cast<size_t>(i)] : empty;
}

void TStringList::Add(const std::string& s) {
  items_.push_back(s);
  Changed();
}

void TStringList::Insert(int index, const std::string& s) {
  index = std::clamp(index, 0, Count());
  items_.insert(items_.begin() + index, s);
  Changed();
}

void TStringList::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  items_.erase(items_.begin() + index);
  Changed();
}

void TStringList::Put(int index, const std::string& s) {
  if (index < 0 || index >= Count()) return;
  items_[static_cast<size_t>(index)] = s;
  Changed();
}

void TStringList::Clear() {
  if (items_.empty()) return;
  items_.clear();
  Changed();
}

void TStringList::Assign(const TStringList& other) {
  if (this == &other) return;
  // Only the strings are copied; this list keeps its own handler and update depth.
  items_ = other.items_;
  Changed();
}

void TStringList::Assign(std::initializer_list<std::string> items) {
  items_.assign(items);
  Changed();
}

void TStringList::EndUpdate() {
  // After two BeginUpdate calls and an Add, the first EndUpdate lowers the count to 1 and stays
  // silent; the second sends the notice.
  if (updating_ > 0 && --updating_ == 0 && pending_) {
    pending_ = false;
    if (OnChange) OnChange(this);
  }
}

void TStringList::Changed() {
  if (updating_ > 0) {
    pending_ = true;
    return;
  }
  if (OnChange) OnChange(this);
}

}  // namespace quellar::ui
