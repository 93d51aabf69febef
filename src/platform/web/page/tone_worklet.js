// The PC's speaker on the audio thread: the samples the tone clock renders
// on the page's thread, played one after the other as they come (the
// page's thread keeps a lead of them), silence when there are none. The
// sound device's sample clock paces the tone clock: when what is left runs
// low, the worklet asks the page for more.
//
// Messages from the page: {samples: Float32Array} to play next; {begin}
// a stream starts (its samples follow), {end} it has ended, {cut} drop what
// is left; {capture: true|false} records what is played, or stops, and
// {takeCapture} sends it back with the frames starved inside a stream.
class VornellumbrikTone extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.lowWater = (options.processorOptions && options.processorOptions.lowWater) || 1680;
    this.queue = [];
    this.offset = 0;  // into queue[0]
    this.queued = 0;  // frames waiting
    this.streaming = false;
    this.asked = false;
    this.starved = 0;
    this.capture = null;
    this.port.onmessage = (event) => this.take(event.data);
  }

  take(message) {
    if (message.samples) {
      this.queue.push(message.samples);
      this.queued += message.samples.length;
      this.asked = false;
    } else if (message.begin) {
      this.streaming = true;
    } else if (message.end) {
      this.streaming = false;
    } else if (message.cut) {
      this.queue = [];
      this.offset = 0;
      this.queued = 0;
      this.streaming = false;
    } else if (message.capture !== undefined) {
      this.capture = message.capture ? [] : null;
      this.starved = 0;
    } else if (message.takeCapture) {
      const frames = this.capture ? this.capture.reduce((n, c) => n + c.length, 0) : 0;
      const all = new Float32Array(frames);
      let at = 0;
      for (const c of this.capture || []) {
        all.set(c, at);
        at += c.length;
      }
      this.port.postMessage({capture: all, starved: this.starved}, [all.buffer]);
    }
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    let at = 0;
    while (at < out.length && this.queue.length > 0) {
      const chunk = this.queue[0];
      const n = Math.min(out.length - at, chunk.length - this.offset);
      out.set(chunk.subarray(this.offset, this.offset + n), at);
      at += n;
      this.offset += n;
      this.queued -= n;
      if (this.offset === chunk.length) {
        this.queue.shift();
        this.offset = 0;
      }
    }
    if (at < out.length) {
      out.fill(0, at);
      if (this.streaming) this.starved += out.length - at;
    }
    for (let channel = 1; channel < outputs[0].length; ++channel) outputs[0][channel].set(out);
    if (this.capture) this.capture.push(out.slice());
    if (this.streaming && !this.asked && this.queued < this.lowWater) {
      this.asked = true;
      this.port.postMessage({need: true});
    }
    return true;
  }
}

registerProcessor('vornellumbrik-tone', VornellumbrikTone);
