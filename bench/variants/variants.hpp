// CIF-shaped inputs for comparing two builds of cifsum: documents generated
// from nothing, and mutations of existing CIFs. All of it is a function of
// the Random it is given.
#pragma once

#include <string>

#include "random.hpp"

// A random document of data blocks, loops, quoted values, text fields and
// comments, with the data names cifsum reads. `what` gets a short note of
// the unusual things it holds.
std::string generate_cif(Random& random, std::string& what);

// `text` changed by one to four edits (byte flips, lines deleted, doubled or
// joined, quotes, semicolons or hashes put in, a cut); `what` lists them.
std::string mutate_cif(Random& random, std::string text, std::string& what);
