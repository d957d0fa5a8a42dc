/*
 * Keeps a std::string at or below Capacity by clipping in the constructors, push_back and +=; no
 * other member lengthens it. Sizes and indices count bytes, and conversions go through
 * string_view, so texts of different capacities mix.
 */
#pragma once
// A byte string in code page 437 with a fixed capacity; a longer text is cut without notice.
#include <cstddef>
#include <string>
#include <string_view>

namespace ui {

template <std::size_t Capacity = 255>
class Bounded {
  public:
    static constexpr std::size_t kCapacity = Capacity;

    Bounded() = default;
    Bounded(std::string_view text) : text_(text.substr(0, Capacity)) {}
    Bounded(const char* text) : Bounded(std::string_view(text)) {}
    template <std::size_t Other>
    Bounded(const Bounded<Other>& other) : Bounded(other.view()) {}

    std::string_view view() const { return text_; }
    operator std::string_view() const { return text_; }
    const std::string& str() const { return text_; }
    std::size_t size() const { return text_.size(); }
    bool empty() const { return text_.empty(); }
    // Unsigned, so that codes from 80h up compare as 128 to 255 and not as negative values.
    unsigned char operator[](std::size_t i) const { return static_cast<unsigned char>(text_[i]); }

    void push_back(unsigned char c) {
        if (text_.size() < Capacity) text_.push_back(static_cast<char>(c));
    }
    // The text must not be empty; EditField tests that first.
    void pop_back() { text_.pop_back(); }
    void set(std::size_t i, unsigned char c) { text_[i] = static_cast<char>(c); }
    Bounded& operator+=(std::string_view more) {
        // The subtraction cannot wrap, as the size never exceeds Capacity: with 250 of 255 bytes
        // held, 10 more add 5.
        text_.append(more.substr(0, Capacity - text_.size()));
        return *this;
    }
    friend Bounded operator+(Bounded a, std::string_view b) { return a += b; }
    friend bool operator==(const Bounded& a, std::string_view b) { return a.view() == b; }

  private:
    std::string text_;
};

using BoundedString = Bounded<255>;

}  // namespace ui
