#pragma once

#include <glib-object.h>

#include <memory>
#include <utility>

// Owners of GLib's reference-counted and allocated handles. Nothing outside this file unrefs or
// frees a GLib handle by hand.
namespace pelto {

// Owns one reference to a GObject. adopt() takes a reference the caller already owns (a "transfer
// full" return, or a floating one sunk here); ref() adds one of its own to a borrowed object.
template <typename T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  static GObjectPtr adopt(T* object) {
    if (object && g_object_is_floating(object)) g_object_ref_sink(object);
    return GObjectPtr(object);
  }
  static GObjectPtr ref(T* object) { return GObjectPtr(object ? static_cast<T*>(g_object_ref(object)) : nullptr); }
  GObjectPtr(const GObjectPtr& other) : object_(other.object_) {
    if (object_) g_object_ref(object_);
  }
  GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~GObjectPtr() {
    if (object_) g_object_unref(object_);
  }

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  explicit GObjectPtr(T* object) : object_(object) {}
  T* object_ = nullptr;
};

template <auto release>
struct GDeleter {
  template <typename T>
  void operator()(T* handle) const {
    release(handle);
  }
};

using GCharPtr = std::unique_ptr<gchar, GDeleter<g_free>>;
using GErrorPtr = std::unique_ptr<GError, GDeleter<g_error_free>>;
using GBytesPtr = std::unique_ptr<GBytes, GDeleter<g_bytes_unref>>;
using GVariantPtr = std::unique_ptr<GVariant, GDeleter<g_variant_unref>>;
// A list whose elements it does not own (gtk_container_get_children).
using GListPtr = std::unique_ptr<GList, GDeleter<g_list_free>>;
// A NULL-terminated string vector (gchar**).
using GStrvPtr = std::unique_ptr<gchar*, GDeleter<g_strfreev>>;

// The GError a call reports through its last argument: `GErrorOut error; f(..., error.out());`.
class GErrorOut {
 public:
  GErrorOut() = default;
  GErrorOut(const GErrorOut&) = delete;
  GErrorOut& operator=(const GErrorOut&) = delete;

  GError** out() { return &error_.raw; }
  explicit operator bool() const { return error_.raw != nullptr; }
  const GError* operator->() const { return error_.raw; }
  const GError* get() const { return error_.raw; }
  const char* message() const { return error_.raw ? error_.raw->message : "unknown error"; }

 private:
  struct Slot {
    GError* raw = nullptr;
    ~Slot() {
      if (raw) g_error_free(raw);
    }
  } error_;
};

}  // namespace pelto
