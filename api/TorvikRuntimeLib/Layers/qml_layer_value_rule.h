// The rule of the layers' plain settings (image adjustments, service
// addresses): read the public layer's value, change nothing for an equal
// one, else set it and signal. A wrapper around nothing changes nothing.
#pragma once

#include <QString>

template <typename Layer, typename Wrapper>
void setLayerValue(Wrapper* wrapper, Layer* layer, float value, float (Layer::*get)() const,
                   void (Layer::*set)(const float&), void (Wrapper::*changed)()) {
  if (!layer || (layer->*get)() == value)
    return;
  (layer->*set)(value);
  emit(wrapper->*changed)();
}

// Each service kind has its own setUrl; the wrapper signals urlChanged.
template <typename Layer, typename Wrapper>
void setLayerUrl(Wrapper* wrapper, Layer* layer, const QString& url) {
  if (!layer || layer->url() == url)
    return;
  layer->setUrl(url);
  emit wrapper->urlChanged();
}
