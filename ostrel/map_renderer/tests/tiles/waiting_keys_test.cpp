// Waiting keys leave smallest first in tile key order, also across the
// sign of each number and when new keys arrive while older ones wait, each
// with the value it was pushed with.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "map_renderer/tiles/waiting_keys.h"

namespace {

using Wexo_ostrel::Map_renderer::Tile_key;

// Each key travels with its text, so a value that leaves with the wrong key
// shows.
using Waiting_keys = Wexo_ostrel::Map_renderer::Waiting_keys<std::string>;

std::string text(const Tile_key& k)
{
  std::ostringstream out;
  out << k << '_' << k.m_wrap_column;
  return out.str();
}

void push(Waiting_keys& w, const Tile_key& k)
{
  w.push(k, text(k));
}

std::vector<Tile_key> take(Waiting_keys& w, int n)
{
  std::vector<Tile_key> out;
  Tile_key k;
  std::string value;
  while (int(out.size()) < n && w.pop(k, value)) {
    EXPECT_EQ(value, text(k));
    out.push_back(k);
  }
  return out;
}

void expect_keys(const std::vector<Tile_key>& got, const std::vector<Tile_key>& want)
{
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(got[i], want[i]) << i << ": " << got[i] << " " << got[i].m_wrap_column;
}

TEST(Waiting_keys, LeaveInKeyOrderAcrossSignsAndExtremes)
{
  // Each number decides the order where the ones before it are equal.
  std::vector<Tile_key> keys = {
      {3, 0, 0, 0},       {3, -1, 5, 5},      {2, INT_MAX, 0, 0}, {3, 0, -1, 7},
      {3, 0, -1, -2},     {INT_MIN, 0, 0, 0}, {3, 0, INT_MIN, 0}, {3, 0, 0, INT_MIN},
      {3, INT_MIN, 0, 0}, {-1, 4, 4, 4},      {3, 0, 0, INT_MAX}, {3, 0, INT_MAX, 0},
  };
  Waiting_keys w;
  for (const auto& k : keys)
    push(w, k);
  std::vector<Tile_key> sorted = keys;
  std::sort(sorted.begin(), sorted.end());
  expect_keys(take(w, 100), sorted);
  EXPECT_TRUE(w.empty());
}

TEST(Waiting_keys, KeysArrivingWhileOthersWaitJoinInOrder)
{
  Waiting_keys w;
  for (int c : {5, 1, 9, 3})
    push(w, Tile_key(2, 0, c, c));
  expect_keys(take(w, 1), {Tile_key(2, 0, 1, 1)});
  // Smaller and larger than the ones still waiting, and a repeat.
  for (int c : {0, 7, 4, 5})
    push(w, Tile_key(2, 0, c, c));
  std::vector<Tile_key> rest;
  for (int c : {0, 3, 4, 5, 5, 7, 9})
    rest.emplace_back(2, 0, c, c);
  expect_keys(take(w, 100), rest);

  push(w, Tile_key(1, 1, 1, 1));
  w.clear();
  EXPECT_TRUE(w.empty());
  Tile_key k;
  std::string value;
  EXPECT_FALSE(w.pop(k, value));
}

} // namespace
