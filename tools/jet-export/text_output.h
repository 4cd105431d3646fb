#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>

// Text built up in one buffer and handed to a sink in large pieces. Writers ask for room and
// write through a pointer: nothing is zero-filled first, nothing is copied twice.
class TextOutput {
public:
    using Sink = std::function<void(const char* data, size_t size)>;

    explicit TextOutput(Sink sink, size_t flushAt = 1 << 20)
        : sink_(std::move(sink)), flushAt_(flushAt), capacity_(flushAt + (64 << 10)), data_(new char[capacity_]) {}
    ~TextOutput() = default;
    TextOutput(const TextOutput&) = delete;
    TextOutput& operator=(const TextOutput&) = delete;

    // A pointer to at least n writable bytes at the end; close with advance().
    char* room(size_t n) {
        if (capacity_ - used_ < n) grow(n);
        return data_.get() + used_;
    }
    void advance(const char* end) { used_ = static_cast<size_t>(end - data_.get()); }

    void append(std::string_view text) {
        std::memcpy(room(text.size()), text.data(), text.size());
        used_ += text.size();
    }
    void push(char c) {
        *room(1) = c;
        ++used_;
    }

    // Hands what is written to the sink once it is large enough to be worth a write.
    void flushIfFull() {
        if (used_ >= flushAt_) flush();
    }
    void flush() {
        if (used_) sink_(data_.get(), used_);
        used_ = 0;
    }

private:
    void grow(size_t n) {
        size_t capacity = capacity_ * 2;
        if (capacity - used_ < n) capacity = used_ + n;
        std::unique_ptr<char[]> bigger(new char[capacity]);
        std::memcpy(bigger.get(), data_.get(), used_);
        data_ = std::move(bigger);
        capacity_ = capacity;
    }

    Sink sink_;
    size_t flushAt_;
    size_t capacity_;
    std::unique_ptr<char[]> data_;
    size_t used_ = 0;
};
