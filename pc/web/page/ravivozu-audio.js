// The page's audio output: the FM chip of the page's card, made to sound on the audio thread
// from the register writes the program hands over, each at the frame it falls on. The program
// also says up to which frame it has handed over the writes; the chip plays up to there and
// no further, and when it gets there before the next writes come it plays silence and counts
// an underrun.
const kMostFrames = 1024;  // what one call of the chip module renders at most
// How often the output tells the page how far it has played (every message wakes the page's
// thread; between them the page reckons on from the audio clock) and the end of each run.
const kReportFrames = 8192;

class RavivozuOutput extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.chip = RavivozuOutput.instantiate(options.processorOptions.chip);
    this.reset();
    this.underruns = 0;   // render quanta that found too little to play
    this.peak = 0;        // loudest sample played since the last report
    this.feeding = false; // between the first writes and the end of the run
    this.sinceReport = 0;
    this.port.onmessage = (event) => {
      if (event.data === 'start') {  // a new run: a chip as at power-on, frames from 0
        this.reset();
        return;
      }
      if (event.data === 'end') {
        this.feeding = false;
        this.report(currentFrame);
        return;
      }
      if (event.data.writes.length > 0) this.writes.push(event.data.writes);
      this.released = event.data.until;
      this.feeding = true;
    };
  }

  // The chip module (the bytes of ravivozu-chip.wasm): it imports nothing the worklet must
  // give, so whatever it names is a stub.
  static instantiate(bytes) {
    const module = new WebAssembly.Module(bytes);
    const imports = {};
    for (const entry of WebAssembly.Module.imports(module)) {
      if (entry.kind !== 'function') continue;
      (imports[entry.module] = imports[entry.module] || {})[entry.name] = () => 0;
    }
    const exports = new WebAssembly.Instance(module, imports).exports;
    if (exports._initialize) exports._initialize();
    return exports;
  }

  reset() {
    const at = this.chip.chip_start(sampleRate);
    this.samples = new Int16Array(this.chip.memory.buffer, at, 2 * kMostFrames);
    this.writes = [];     // Float64Arrays of (frame, reg << 8 | value) pairs, in order
    this.next = 0;        // the pair of writes[0] to apply next
    this.position = 0;    // frames the chip has made
    this.released = 0;    // the frame up to which the writes are known
  }

  // Applies the writes that fall on the frames made so far; returns the frame of the next one.
  applyWrites() {
    while (this.writes.length > 0) {
      const block = this.writes[0];
      for (; this.next < block.length; this.next += 2) {
        if (block[this.next] > this.position) return block[this.next];
        const write = block[this.next + 1];
        this.chip.chip_write(write >> 8, write & 0xFF);
      }
      this.writes.shift();
      this.next = 0;
    }
    return Infinity;
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    const n = left.length;
    let i = 0;
    while (i < n && this.position < this.released) {
      const next = this.applyWrites();
      const take = Math.min(n - i, this.released - this.position, next - this.position);
      this.chip.chip_render(take);
      const samples = this.samples;
      for (let k = 0; k < take; ++k) {
        const l = samples[2 * k] / 32768, r = samples[2 * k + 1] / 32768;
        left[i + k] = l;
        if (right) right[i + k] = r;
        const loud = Math.max(Math.abs(l), Math.abs(r));
        if (loud > this.peak) this.peak = loud;
      }
      i += take;
      this.position += take;
    }
    if (i < n) {
      left.fill(0, i);
      if (right) right.fill(0, i);
      if (this.feeding) ++this.underruns;
    }
    this.sinceReport += n;
    if (this.sinceReport >= kReportFrames) this.report(currentFrame + n);
    return true;
  }

  // What has been played up to the output's frame `frame`.
  report(frame) {
    this.port.postMessage({ played: this.position, frame, underruns: this.underruns,
                            peak: this.peak });
    this.sinceReport = 0;
    this.peak = 0;
  }
}

registerProcessor('ravivozu-output', RavivozuOutput);
