/*
 * Implements a text class that owns one heap buffer and stores no length. Lengths are found again
 * with strlen, so a NUL inside the text ends it for every later operation. Construction and Assign
 * take their buffers from Duplicate, appending builds a joined buffer, and the two readers fill a
 * temporary buffer before assigning it. The relational operators all rest on Compare.
 */
#include "String.h"

#include <cstring>
#include <istream>
#include <memory>
#include <ostream>

namespace
{
constexpr std::streamsize kLineBuffer = 10240;
constexpr std::streamsize kWordBuffer = 1024;

char* Duplicate(const char* text, std::size_t length)
{
    char* buffer = new char[length + 1];
    // With length 0 the source is not touched and the result is the terminator alone.
    if (length > 0)
        std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return buffer;
}

bool IsClassicSpace(int c)
{
    // The set is fixed and does not depend on a locale. Characters come in as unsigned values, and
    // end of file matches none of them.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
} // namespace

String::String() : m_text(Duplicate("", 0)) {}

String::String(const char* text)
    : m_text(text ? Duplicate(text, std::strlen(text)) : Duplicate("", 0))
{
}

String::String(const String& other) : m_text(Duplicate(other.m_text, std::strlen(other.m_text))) {}

String::String(String&& other) noexcept : m_text(other.m_text)
{
    // The moved-from text stays valid and empty: the buffer is never null.
    other.m_text = Duplicate("", 0);
}

String::String(const std::ostringstream& stream)
{
    const std::string text = stream.str();
    // The stream's full size is copied, but text after an embedded NUL is out of reach of the
    // strlen-based methods.
    m_text = Duplicate(text.data(), text.size());
}

String::~String()
{
    delete[] m_text;
}

void String::Assign(const char* text, std::size_t length)
{
    // Copy first: the text may point into our own buffer.
    char* fresh = Duplicate(text, length);
    delete[] m_text;
    m_text = fresh;
}

String& String::operator=(const String& other)
{
    // No two strings share a buffer, so equal pointers mean self-assignment.
    if (other.m_text != m_text)
        Assign(other.m_text, std::strlen(other.m_text));
    return *this;
}

String& String::operator=(String&& other) noexcept
{
    // Unlike the move constructor, this leaves the source holding the old text, which is freed
    // with the source.
    if (this != &other)
        std::swap(m_text, other.m_text);
    return *this;
}

String& String::operator=(const char* text)
{
    if (!text)
        text = "";
    Assign(text, std::strlen(text));
    return *this;
}

String& String::operator+=(const String& other)
{
    return *this += other.m_text;
}

String& String::operator+=(const char* text)
{
    if (!text)
        return *this;
    const std::size_t a = std::strlen(m_text);
    const std::size_t b = std::strlen(text);
    // The new buffer is allocated before anything changes, so a failed allocation leaves the text
    // as it was.
    char* joined = new char[a + b + 1];
    std::memcpy(joined, m_text, a);
    std::memcpy(joined + a, text, b); // read before the old buffer goes: s += s
    joined[a + b] = '\0';
    delete[] m_text;
    m_text = joined;
    return *this;
}

int String::Length() const
{
    return static_cast<int>(std::strlen(m_text));
}

bool String::IsBlank() const
{
    for (const char* p = m_text; *p; ++p)
        if (!IsClassicSpace(static_cast<unsigned char>(*p)))
            return false;
    // An empty text counts as blank too.
    return true;
}

void String::StripTrailing(char c)
{
    const std::size_t n = std::strlen(m_text);
    // At most one character goes: "a,," becomes "a,".
    if (n > 0 && m_text[n - 1] == c)
        m_text[n - 1] = '\0';
}

void String::ReadLine(std::istream& in, char delimiter)
{
    auto buffer = std::make_unique<char[]>(kLineBuffer);
    buffer[0] = '\0';
    // An overlong line leaves its first 10239 characters here and the rest in the stream, with
    // failbit set; the caller must clear it before reading on.
    in.getline(buffer.get(), kLineBuffer, delimiter);
    std::size_t n = std::strlen(buffer.get());
    // getline has already removed the delimiter, so a CR LF line "abc" arrives with just the CR at
    // its end.
    if (n > 0 && buffer[n - 1] == '\r')
        buffer[--n] = '\0';
    Assign(buffer.get(), n);
}

std::istream& String::ReadWord(std::istream& in)
{
    // Formatted extraction into a character array, written out by hand: skip
    // classic white space, take at most 1023 other characters.
    char buffer[kWordBuffer];
    std::size_t n = 0;
    // The sentry skips leading white space if the stream's skipws flag is set. On a stream that
    // has failed or run out it tests false, and the text becomes empty.
    std::istream::sentry ok(in, false);
    if (ok)
    {
        std::streambuf* sb = in.rdbuf();
        std::ios_base::iostate state = std::ios_base::goodbit;
        int c = sb->sgetc();
        while (n < static_cast<std::size_t>(kWordBuffer - 1))
        {
            if (c == std::char_traits<char>::eof())
            {
                state |= std::ios_base::eofbit;
                break;
            }
            if (IsClassicSpace(c))
                break;
            buffer[n++] = static_cast<char>(c);
            // This steps past the stored character and only peeks at the next, so the white space
            // that ends a word stays in the stream.
            c = sb->snextc();
        }
        // No character taken is a failure, as with the standard extractors, so a loop over words
        // ends.
        if (n == 0)
            state |= std::ios_base::failbit;
        in.width(0);
        if (state)
            in.setstate(state);
    }
    buffer[n] = '\0';
    // A failed read also replaces the old text, with an empty one.
    Assign(buffer, n);
    return in;
}

void String::Write(std::ostream& out) const
{
    out << m_text;
}

void String::WriteWithChar(std::ostream& out, char c) const
{
    out << m_text << c;
}

int String::Compare(const char* a, const char* b)
{
    // Null compares as an empty text. Unsigned bytes put 0xE9 after 'z': 233 - 122 = 111.
    const auto* x = reinterpret_cast<const unsigned char*>(a ? a : "");
    const auto* y = reinterpret_cast<const unsigned char*>(b ? b : "");
    while (*x && *x == *y)
    {
        ++x;
        ++y;
    }
    // At the end of the shorter text its terminator takes part: "ab" against "abc" gives 0 - 99 =
    // -99.
    return static_cast<int>(*x) - static_cast<int>(*y);
}

String operator+(const String& a, const String& b)
{
    String r(a);
    r += b;
    return r;
}

String operator+(const String& a, const char* b)
{
    String r(a);
    r += b;
    return r;
}

String operator+(const char* a, const String& b)
{
    String r(a);
    r += b;
    return r;
}

// String converts to const char*, so the mixed overloads are needed for an exact match that
// compares text rather than addresses.
#define TORVALE_STRING_COMPARE(op)                                                                           \
    bool operator op(const String& a, const String& b) { return String::Compare(a, b) op 0; }                \
    bool operator op(const String& a, const char* b) { return String::Compare(a, b) op 0; }                  \
    bool operator op(const char* a, const String& b) { return String::Compare(a, b) op 0; }

TORVALE_STRING_COMPARE(==)
TORVALE_STRING_COMPARE(!=)
TORVALE_STRING_COMPARE(<)
TORVALE_STRING_COMPARE(<=)
TORVALE_STRING_COMPARE(>)
TORVALE_STRING_COMPARE(>=)

#undef TORVALE_STRING_COMPARE

std::ostream& operator<<(std::ostream& out, const String& s)
{
    return out << s.c_str();
}
