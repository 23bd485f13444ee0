// Names texts: one or more variants of a name separated by line feeds, longest first by
// convention, so that a host with a short field still gets a readable name.
// Pure function; any thread.
#pragma once

#include <cstddef>
#include <string>

// The first name of the text of at most maxChars characters; when none is that short,
// the last name cut to maxChars characters.
std::string NameThatFits(const std::string& namesText, std::size_t maxChars);
