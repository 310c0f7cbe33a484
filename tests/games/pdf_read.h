/*
 * Reads a written PDF back for tests. read_back starts from the last "startxref", finds the
 * cross-reference table there, and records each object's byte offset and the trailer. object_dict
 * and object_stream then use those offsets to cut out an object's dictionary and inflate its
 * stream with zlib. The table is expected as one subsection from object 0 with fixed 20-byte
 * entries. Mismatches are reported through gtest EXPECTs, and reading goes on after them.
 */
#pragma once

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstddef>
#include <string>
#include <vector>

namespace velmora::test {

// The file's objects by number, found through its cross-reference table.
struct ReadBack {
    // The index equals the object number, and entry 0, the free head, holds 0.
    std::vector<std::size_t> offsets;  // by object number; 0 unused
    std::string trailer;
};

inline ReadBack read_back(const std::string& file) {
    ReadBack out;
    const std::size_t startxref = file.rfind("startxref\n");
    EXPECT_NE(startxref, std::string::npos);
    // Adding 10 skips "startxref\n", and stoul reads the offset's digits and stops at the line
    // end.
    const std::size_t xref = std::stoul(file.substr(startxref + 10));
    EXPECT_EQ(file.compare(xref, 5, "xref\n"), 0);
    std::size_t at = xref + 5;
    const std::size_t space = file.find(' ', at);
    EXPECT_EQ(file.substr(at, space - at), "0");
    const std::size_t count = std::stoul(file.substr(space + 1));
    at = file.find('\n', at) + 1;
    // Entries are 20 bytes each, so entry n sits at at + 20*n and the trailer begins right after
    // the last one.
    EXPECT_EQ(file.substr(at, 20), "0000000000 65535 f \n");
    out.offsets.push_back(0);
    for (std::size_t n = 1; n < count; ++n) {
        const std::string entry = file.substr(at + 20 * n, 20);
        EXPECT_EQ(entry.substr(10), " 00000 n \n") << n;
        out.offsets.push_back(std::stoul(entry.substr(0, 10)));
    }
    out.trailer = file.substr(at + 20 * count);
    return out;
}

// Object `n`'s dictionary, from "<<" up to its stream or its end.
inline std::string object_dict(const std::string& file, const ReadBack& back, std::size_t n) {
    const std::size_t start = file.find('\n', back.offsets.at(n)) + 1;
    const std::size_t stream = file.find(">>\nstream\n", start);
    const std::size_t end = file.find("\nendobj\n", start);
    // When the stream marker comes before endobj, the dictionary ends at its ">>" (stream + 2).
    // Otherwise it ends at endobj.
    return file.substr(start, (stream < end ? stream + 2 : end) - start);
}

// Object `n`'s stream, inflated.
inline std::string object_stream(const std::string& file, const ReadBack& back, std::size_t n) {
    const std::string dict = object_dict(file, back, n);
    // "/Length " with its space does not match "/Length1", and rfind takes the last match.
    const std::size_t at = dict.rfind("/Length ");
    if (at == std::string::npos) return {};
    const std::size_t length = std::stoul(dict.substr(at + 8));
    // Adding 10 skips ">>\nstream\n" to reach the first data byte.
    const std::size_t data = file.find(">>\nstream\n", back.offsets.at(n)) + 10;
    // The inflated data may be up to 1 << 20 = 1048576 bytes. uncompress returns a non-OK code if
    // the data does not fit, and the result is then empty.
    std::string out(1 << 20, '\0');
    uLongf size = out.size();
    const int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                              reinterpret_cast<const Bytef*>(file.data() + data), length);
    EXPECT_EQ(rc, Z_OK) << "object " << n;
    out.resize(rc == Z_OK ? size : 0);
    return out;
}

}  // namespace velmora::test
