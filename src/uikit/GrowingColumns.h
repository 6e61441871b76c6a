#pragma once

#include <vector>

class QTableView;

// Keeps a grid's columns in the proportions of `widths` across the whole
// visible width, so a grid that grows with its window shows more of each column.
// At a visible width equal to the sum of `widths` the columns are exactly those.
void GrowColumnsWithGrid(QTableView &grid, std::vector<int> widths);
