#pragma once

// The choice of subnet in the expert change dialog's own adapter table: where the numbering of
// the selected devices starts. Plain functions over that table.

#include <cstddef>
#include <string>

namespace netscan {

class AdapterTable;

// The dialog opens: every /24 "dynamic primary IP" row is checked and the last one gives the
// prefix; without such a row the first row is checked and gives it. The prefix is "a.b.c." of
// the adapter's address; empty when the table has no rows.
std::string PrepareExpertAdapters(AdapterTable& table);

// The user checked or unchecked a row (or edited the range of a checked one): at most one row
// stays checked; when none is, the last "dynamic primary IP" row is checked again. The prefix is
// "a.b.c." of the checked row's range; empty when no row is checked.
std::string SelectExpertAdapter(AdapterTable& table, std::size_t row, bool checked);

} // namespace netscan
