// CLzss: the binary-tree LZSS coder and its bounded decoder.
#include "engine/resultfile/Lzss.h"

#include <algorithm>

// The coder keeps one binary search tree per first byte over the strings of F bytes that start at
// each ring position; inserting the string at the current position finds the longest earlier match
// on the way down, and the position about to be overwritten is deleted first. Which of several
// equally long matches is sent depends on the tree's shape, so the tree rules below are part of the
// stored format: left when the new string is smaller, right when greater or equal; a later node
// replaces the match only when strictly longer; a node equal over all F bytes is replaced by the
// new one.

namespace {

constexpr int N = CLzss::kRingSize;
constexpr int F = CLzss::kMaxMatch;
constexpr int kNil = N;
constexpr int kEnd = -1;

class CMemorySource {
public:
    CMemorySource(const uint8_t* data, size_t length) : m_Data(data), m_Length(data ? length : 0) {}
    int Get() { return m_Pos < m_Length ? m_Data[m_Pos++] : kEnd; }

private:
    const uint8_t* m_Data;
    size_t m_Length;
    size_t m_Pos = 0;
};

class CStreamSource {
public:
    CStreamSource(std::FILE* file, size_t length) : m_File(file), m_Left(file ? length : 0) {}
    int Get() {
        if (m_Left == 0)
            return kEnd;
        const int c = std::fgetc(m_File);
        if (c == EOF) {
            m_Left = 0;
            return kEnd;
        }
        --m_Left;
        return c;
    }

private:
    std::FILE* m_File;
    size_t m_Left;
};

class CMemorySink {
public:
    CMemorySink(uint8_t* out, size_t capacity) : m_Out(out), m_Capacity(out ? capacity : 0) {}
    bool Put(uint8_t c) {
        if (m_Count >= m_Capacity)
            return false;
        m_Out[m_Count++] = c;
        return true;
    }
    size_t Count() const { return m_Count; }

private:
    uint8_t* m_Out;
    size_t m_Capacity;
    size_t m_Count = 0;
};

class CStreamSink {
public:
    explicit CStreamSink(std::FILE* file) : m_File(file) {}
    bool Put(uint8_t c) {
        if (!m_File || std::fputc(c, m_File) == EOF)
            return false;
        ++m_Count;
        return true;
    }
    size_t Count() const { return m_Count; }

private:
    std::FILE* m_File;
    size_t m_Count = 0;
};

} // namespace

CLzss::CLzss() : m_Ring(N + F - 1), m_Left(N + 1), m_Right(N + 257), m_Parent(N + 1) {}

void CLzss::ResetRing() {
    // Spaces where the format says so, zeros elsewhere: the bytes past the first lookahead take
    // part in tree comparisons, so they are fixed too, and no call sees what an earlier one left.
    std::fill(m_Ring.begin(), m_Ring.begin() + (N - F), static_cast<uint8_t>(' '));
    std::fill(m_Ring.begin() + (N - F), m_Ring.end(), static_cast<uint8_t>(0));
}

void CLzss::InitTree() {
    std::fill(m_Left.begin(), m_Left.end(), kNil);
    std::fill(m_Right.begin(), m_Right.end(), kNil);
    std::fill(m_Parent.begin(), m_Parent.end(), kNil);
}

void CLzss::InsertNode(int r) {
    const uint8_t* key = &m_Ring[static_cast<size_t>(r)];
    int cmp = 1;
    int p = N + 1 + key[0];
    m_Right[r] = m_Left[r] = kNil;
    m_MatchLength = 0;
    for (;;) {
        if (cmp >= 0) {
            if (m_Right[p] == kNil) {
                m_Right[p] = r;
                m_Parent[r] = p;
                return;
            }
            p = m_Right[p];
        } else {
            if (m_Left[p] == kNil) {
                m_Left[p] = r;
                m_Parent[r] = p;
                return;
            }
            p = m_Left[p];
        }
        int i = 1;
        for (; i < F; ++i) {
            cmp = static_cast<int>(key[i]) - static_cast<int>(m_Ring[static_cast<size_t>(p + i)]);
            if (cmp != 0)
                break;
        }
        if (i > m_MatchLength) {
            m_MatchPosition = p;
            m_MatchLength = i;
            if (i >= F)
                break;
        }
    }
    // The string at r equals the one at p over all F bytes: r takes p's place in the tree.
    m_Parent[r] = m_Parent[p];
    m_Left[r] = m_Left[p];
    m_Right[r] = m_Right[p];
    m_Parent[m_Left[p]] = r;
    m_Parent[m_Right[p]] = r;
    if (m_Right[m_Parent[p]] == p)
        m_Right[m_Parent[p]] = r;
    else
        m_Left[m_Parent[p]] = r;
    m_Parent[p] = kNil;
}

void CLzss::DeleteNode(int p) {
    if (m_Parent[p] == kNil)
        return;
    int q;
    if (m_Right[p] == kNil) {
        q = m_Left[p];
    } else if (m_Left[p] == kNil) {
        q = m_Right[p];
    } else {
        // Both children: the rightmost node of the left subtree takes p's place.
        q = m_Left[p];
        if (m_Right[q] != kNil) {
            do {
                q = m_Right[q];
            } while (m_Right[q] != kNil);
            m_Right[m_Parent[q]] = m_Left[q];
            m_Parent[m_Left[q]] = m_Parent[q];
            m_Left[q] = m_Left[p];
            m_Parent[m_Left[p]] = q;
        }
        m_Right[q] = m_Right[p];
        m_Parent[m_Right[p]] = q;
    }
    m_Parent[q] = m_Parent[p];
    if (m_Right[m_Parent[p]] == p)
        m_Right[m_Parent[p]] = q;
    else
        m_Left[m_Parent[p]] = q;
    m_Parent[p] = kNil;
}

template <class Source, class Sink> bool CLzss::RunEncode(Source& in, Sink& out) {
    ResetRing();
    InitTree();
    uint8_t group[1 + 8 * 2]; // a flag byte and up to eight pairs
    group[0] = 0;
    size_t groupLength = 1;
    uint8_t mask = 1;
    int s = 0;
    int r = N - F;
    int len = 0;
    for (int c; len < F && (c = in.Get()) != kEnd; ++len)
        m_Ring[static_cast<size_t>(r + len)] = static_cast<uint8_t>(c);
    if (len == 0)
        return true;
    for (int i = 1; i <= F; ++i)
        InsertNode(r - i);
    InsertNode(r);
    auto flush = [&]() -> bool {
        for (size_t i = 0; i < groupLength; ++i) {
            if (!out.Put(group[i]))
                return false;
        }
        return true;
    };
    do {
        if (m_MatchLength > len)
            m_MatchLength = len;
        if (m_MatchLength <= kThreshold) {
            m_MatchLength = 1;
            group[0] |= mask;
            group[groupLength++] = m_Ring[static_cast<size_t>(r)];
        } else {
            group[groupLength++] = static_cast<uint8_t>(m_MatchPosition & 0xFF);
            group[groupLength++] =
                static_cast<uint8_t>(((m_MatchPosition >> 4) & 0xF0) | (m_MatchLength - (kThreshold + 1)));
        }
        mask = static_cast<uint8_t>(mask << 1);
        if (mask == 0) {
            if (!flush())
                return false;
            group[0] = 0;
            groupLength = 1;
            mask = 1;
        }
        const int lastMatchLength = m_MatchLength;
        int i = 0;
        for (int c; i < lastMatchLength && (c = in.Get()) != kEnd; ++i) {
            DeleteNode(s);
            m_Ring[static_cast<size_t>(s)] = static_cast<uint8_t>(c);
            if (s < F - 1)
                m_Ring[static_cast<size_t>(s + N)] = static_cast<uint8_t>(c);
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            InsertNode(r);
        }
        // The input has ended: the lookahead shrinks by one for each byte that did not come.
        while (i++ < lastMatchLength) {
            DeleteNode(s);
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            if (--len)
                InsertNode(r);
        }
    } while (len > 0);
    return groupLength > 1 ? flush() : true;
}

template <class Source, class Sink> bool CLzss::RunDecode(Source& in, Sink& out) {
    ResetRing();
    int r = N - F;
    unsigned flags = 0;
    for (;;) {
        flags >>= 1;
        if ((flags & 0x100) == 0) {
            const int c = in.Get();
            if (c == kEnd)
                return true;
            flags = static_cast<unsigned>(c) | 0xFF00; // the high byte counts the eight items
        }
        if (flags & 1) {
            const int c = in.Get();
            if (c == kEnd)
                return true;
            if (!out.Put(static_cast<uint8_t>(c)))
                return false;
            m_Ring[static_cast<size_t>(r)] = static_cast<uint8_t>(c);
            r = (r + 1) & (N - 1);
        } else {
            const int b0 = in.Get();
            if (b0 == kEnd)
                return true;
            const int b1 = in.Get();
            if (b1 == kEnd)
                return true;
            const int position = b0 | ((b1 & 0xF0) << 4);
            const int count = (b1 & 0x0F) + kThreshold + 1;
            for (int k = 0; k < count; ++k) {
                const uint8_t c = m_Ring[static_cast<size_t>((position + k) & (N - 1))];
                if (!out.Put(c))
                    return false;
                m_Ring[static_cast<size_t>(r)] = c;
                r = (r + 1) & (N - 1);
            }
        }
    }
}

bool CLzss::Encode(const uint8_t* data, size_t length, uint8_t* out, size_t capacity, size_t* written) {
    CMemorySource in(data, length);
    CMemorySink sink(out, capacity);
    if (!RunEncode(in, sink))
        return false;
    if (written)
        *written = sink.Count();
    return true;
}

bool CLzss::Decode(const uint8_t* data, size_t length, uint8_t* out, size_t capacity, size_t* written) {
    CMemorySource in(data, length);
    CMemorySink sink(out, capacity);
    if (!RunDecode(in, sink))
        return false;
    if (written)
        *written = sink.Count();
    return true;
}

std::vector<uint8_t> CLzss::Encode(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out(MaxEncodedSize(data.size()));
    size_t written = 0;
    if (!Encode(data.data(), data.size(), out.data(), out.size(), &written))
        return {}; // cannot happen: the buffer holds the worst case
    out.resize(written);
    return out;
}

bool CLzss::Decode(const std::vector<uint8_t>& data, size_t capacity, std::vector<uint8_t>* out) {
    if (!out)
        return false;
    std::vector<uint8_t> buffer(capacity);
    size_t written = 0;
    if (!Decode(data.data(), data.size(), buffer.data(), buffer.size(), &written))
        return false;
    buffer.resize(written);
    *out = std::move(buffer);
    return true;
}

bool CLzss::EncodeToFile(const uint8_t* data, size_t length, std::FILE* out, size_t* written) {
    CMemorySource in(data, length);
    CStreamSink sink(out);
    if (!RunEncode(in, sink))
        return false;
    if (written)
        *written = sink.Count();
    return true;
}

bool CLzss::EncodeFile(std::FILE* in, size_t length, std::FILE* out, size_t* written) {
    CStreamSource source(in, length);
    CStreamSink sink(out);
    if (!RunEncode(source, sink))
        return false;
    if (written)
        *written = sink.Count();
    return true;
}

bool CLzss::DecodeFromFile(std::FILE* in, size_t length, uint8_t* out, size_t capacity, size_t* written) {
    CStreamSource source(in, length);
    CMemorySink sink(out, capacity);
    if (!RunDecode(source, sink))
        return false;
    if (written)
        *written = sink.Count();
    return true;
}

bool CLzss::DecodeFile(std::FILE* in, size_t length, std::FILE* out, size_t* written) {
    CStreamSource source(in, length);
    CStreamSink sink(out);
    if (!RunDecode(source, sink))
        return false;
    if (written)
        *written = sink.Count();
    return true;
}
