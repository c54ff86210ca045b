// Shared pieces of the preview tests: streams written as byte lists, dot
// lists to compare, temporary folders and running programs.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "preview/printer_model.h"

using bytes = std::string;

// Bytes from numbers and strings, in order: esc({27, 'K', 2, 0}) + "text".
bytes esc(std::initializer_list<int> values);

// (x, y, strikes) of every dot, for comparing whole printouts.
using dot_triple = std::tuple<int32_t, int32_t, int>;
std::vector<dot_triple> triples(const printout& paper);

// Positions (x, y) of the dots, moved so that the smallest x and the
// smallest y are 0.
std::set<std::pair<int32_t, int32_t>> normalized_positions(const printout& paper);

// A fresh folder under the test's temporary directory, removed at exit.
std::string temporary_folder(const std::string& name);

// The full path of a program on PATH, or "" when there is none.
std::string find_program(const std::string& name);

// Runs a shell command; returns its exit code (or -1 when it did not exit).
int run_command(const std::string& command);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& content);

// A black-and-white image as a PostScript page (Letter): an image mask of
// columns x rows cells, each cell_width x cell_height points, black where
// `black(row, column)`, its top left corner 2.5 inches from the left and 2
// inches from the top edge. `columns` is a multiple of 8, whole bytes a row.
std::string image_mask_postscript(int columns, int rows, double cell_width, double cell_height,
                                  const std::function<bool(int, int)>& black);

// Text of the first differences between two position sets, for messages.
std::string first_differences(const std::set<std::pair<int32_t, int32_t>>& want,
                              const std::set<std::pair<int32_t, int32_t>>& got);
