#pragma once
// Small pictures for tests, made in memory.

#include <string>

// A PNG file of width x height pixels of one colour.
std::string png_of(int width, int height, unsigned char r, unsigned char g, unsigned char b);
