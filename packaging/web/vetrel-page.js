// SPDX-License-Identifier: GPL-3.0-or-later
// Loads the bench into the page: checks that the browser can run it (WebAssembly, WebGL, which
// Qt draws its windows with), downloads the program with a loading bar, puts the seventeen
// button pictures into the program's working folder, as the desktop program finds them beside
// it, and starts the program on the page's screen. Then it keeps the page in step with the
// program (web_page.cpp in the program is the other side): the screen's density, the size the
// main window needs, the end of the program, and the windows' controls and readouts mirrored as
// the page's own for a screen reader and the keyboard.
//
// The page's state is in body's data-state: "loading", "running", "failed" (with the message
// shown) or "ended" (the main window was closed). Other parts of the page follow the program
// through events on document: "vetrel:access" (detail: the windows with their controls, as
// listed below), "vetrel:state" (detail: the new state).
'use strict';

(function () {
  const site = JSON.parse(document.getElementById('vetrel-site').textContent);
  const body = document.body;
  const $ = (id) => document.getElementById(id);
  // A download that receives nothing for this long has stalled (a dead connection that the
  // browser would wait on for minutes).
  const STALL_MS = 15000;

  function setState(state) {
    body.dataset.state = state;
    document.dispatchEvent(new CustomEvent('vetrel:state', {detail: state}));
  }

  // A message in place of the loading bar; `retry` (a function) offers "Повторить".
  function fail(text, retry) {
    $('loading').hidden = true;
    $('message').textContent = text;
    $('message').hidden = false;
    $('actions').hidden = !retry;
    $('retry').onclick = retry || null;
    setState('failed');
  }

  // One formatter for all: making one for each call costs more than the loading bar may take.
  const megabyteFormat = new Intl.NumberFormat('ru-RU', {minimumFractionDigits: 1, maximumFractionDigits: 1});
  function megabytes(bytes) {
    return megabyteFormat.format(bytes / 1048576);
  }

  function hasWebAssembly() {
    return typeof WebAssembly === 'object' && typeof WebAssembly.instantiate === 'function';
  }

  // Whether a WebGL context can be made: the smallest one, given back at once, so that the check
  // holds no drawing buffer beside the one the program then makes.
  function hasWebGL() {
    try {
      const canvas = document.createElement('canvas');
      canvas.width = canvas.height = 1;
      const options = {alpha: false, antialias: false, depth: false, stencil: false};
      const gl = canvas.getContext('webgl2', options) || canvas.getContext('webgl', options);
      gl?.getExtension('WEBGL_lose_context')?.loseContext();
      return !!gl;
    } catch (e) {
      return false;
    }
  }

  // Why a file did not come, in words: `status` is the server's answer, 0 where none came.
  class DownloadError extends Error {
    constructor(name, status, stalled) {
      super(name);
      this.file = name;
      this.status = status;
      this.stalled = stalled;
    }
  }

  // The program's code, counted as it arrives for the loading bar and compiled as it arrives
  // (where the browser compiles streams), so that the program is ready soon after its last byte
  // on a slow line too. Resolves, once every byte is in, to {compiled}: the promise of the
  // compiled module, which fails as the browser's compiler does. The browser hands over the
  // unpacked bytes; the bar shows them as the share of what comes down the wire (the packed
  // size the server announces, or the site's own figure for that packing).
  async function download(name) {
    const control = new AbortController();
    let timer = setTimeout(() => control.abort(), STALL_MS);
    const rearm = () => {
      clearTimeout(timer);
      timer = setTimeout(() => control.abort(), STALL_MS);
    };
    let compiler = null;  // the stream that the compiler reads, fed from the download
    try {
      let response;
      try {
        response = await fetch(name, {signal: control.signal});
      } catch (e) {
        throw new DownloadError(name, 0, control.signal.aborted);
      }
      if (!response.ok) {
        throw new DownloadError(name, response.status, false);
      }
      const unpacked = site.wasmSize;
      const encoding = response.headers.get('Content-Encoding') || '';
      const length = Number(response.headers.get('Content-Length')) || 0;
      const wire = encoding ? (length || site.packed[encoding] || unpacked) : unpacked;
      const reader = response.body && response.body.getReader ? response.body.getReader() : null;
      if (!reader) {
        const bytes = new Uint8Array(await response.arrayBuffer());
        return {compiled: WebAssembly.compile(bytes)};
      }
      let compiled = null;
      const chunks = [];
      if (typeof WebAssembly.compileStreaming === 'function' && typeof ReadableStream === 'function') {
        const stream = new ReadableStream({start: (c) => { compiler = c; }});
        compiled = WebAssembly.compileStreaming(
            new Response(stream, {headers: {'Content-Type': 'application/wasm'}}));
        compiled.catch(() => {});  // a broken download is reported as such, below
      }
      let received = 0;
      let shown = '';
      for (;;) {
        let part;
        try {
          part = await reader.read();
        } catch (e) {
          throw new DownloadError(name, 0, control.signal.aborted);
        }
        if (part.done) {
          break;
        }
        rearm();
        if (compiled) {
          try {
            compiler?.enqueue(part.value);
          } catch (e) {
            compiler = null;  // the compiler gave up on the code: `compiled` tells why
          }
        } else {
          chunks.push(part.value);
        }
        received += part.value.length;
        const share = Math.min(received / unpacked, 1);
        const text = 'Загрузка программы: ' + megabytes(share * wire) + ' из ' + megabytes(wire) + ' МБ';
        if (text !== shown) {
          $('progress').value = share;
          $('progress-text').textContent = shown = text;
        }
      }
      if (compiled) {
        compiler?.close();
        compiler = null;
        return {compiled};
      }
      const bytes = new Uint8Array(received);
      let at = 0;
      for (const chunk of chunks) {
        bytes.set(chunk, at);
        at += chunk.length;
      }
      return {compiled: WebAssembly.compile(bytes)};
    } finally {
      clearTimeout(timer);
      if (compiler) {
        compiler.error(new Error('download ended'));  // the compiler stops with it
      }
    }
  }

  // A picture the server does not have stays out of the folder: the program then shows its
  // error box for it, as the desktop program does for a missing file.
  async function picture(name) {
    try {
      const response = await fetch(site.pictures[name]);
      return response.ok ? new Uint8Array(await response.arrayBuffer()) : null;
    } catch (e) {
      return null;
    }
  }

  let programScript = null;
  function script(src) {
    if (!programScript) {
      programScript = new Promise(function (resolve, reject) {
        const element = document.createElement('script');
        element.src = src;
        element.onload = resolve;
        element.onerror = function () {
          programScript = null;
          element.remove();
          reject(new DownloadError(src, 0, false));
        };
        document.head.appendChild(element);
      });
    }
    return programScript;
  }

  function downloadFailed(e) {
    const retry = () => start();
    if (e.stalled) {
      fail('Загрузка программы стенда остановилась: за ' + STALL_MS / 1000 + ' секунд с сервера ' +
           'не пришло ничего. Проверьте подключение к сети и нажмите «Повторить».', retry);
    } else if (e.status === 404 || e.status === 410) {
      // A page newer than the files beside it: a teacher may be publishing the site just now.
      fail('На сервере нет файла программы стенда (' + e.file + ', ответ ' + e.status + '). ' +
           'Возможно, сайт стенда сейчас обновляется: нажмите «Повторить» через минуту; если ' +
           'не поможет, сообщите преподавателю, что папка сайта на сервере неполна.',
           () => location.reload());
    } else if (e.status) {
      fail('Сервер не отдал программу стенда (' + e.file + ', ответ ' + e.status + '). ' +
           'Нажмите «Повторить» немного погодя; если не поможет, сообщите преподавателю.', retry);
    } else {
      fail('Нет связи с сервером стенда: программа (' + e.file + ') не загрузилась. ' +
           'Проверьте подключение к сети и нажмите «Повторить».', retry);
    }
  }

  let started = false;
  async function start() {
    if (location.protocol === 'file:') {
      fail('Страница стенда открыта как файл с диска, а так браузер не даёт ей загрузить ' +
           'программу. Откройте её по адресу http:// или https:// с веб-сервера (для пробы на ' +
           'своём компьютере: make serve-web, адрес http://127.0.0.1:8080/).');
      return;
    }
    if (!hasWebAssembly()) {
      fail('Этот браузер не умеет выполнять WebAssembly, и стенд в нём работать не может. ' +
           'Откройте страницу в современном браузере: Firefox, Chrome, Edge или Safari.');
      return;
    }
    if (!hasWebGL()) {
      fail('В этом браузере недоступен WebGL (выключен или не поддерживается видеокартой), ' +
           'а без него стенд не может показать своё окно. Включите WebGL в настройках ' +
           'браузера или откройте страницу в другом браузере.');
      return;
    }
    $('message').hidden = true;
    $('actions').hidden = true;
    $('loading').hidden = false;
    $('progress').value = 0;
    $('progress-text').textContent = 'Загрузка программы…';
    setState('loading');
    const names = Object.keys(site.pictures);
    let wasm;
    let pictures;
    try {
      [wasm, pictures] = await Promise.all([
        download(site.wasm),
        Promise.all(names.map(picture)),
        script(site.program),
      ]);
    } catch (e) {
      if (e instanceof DownloadError) {
        downloadFailed(e);
        return;
      }
      throw e;
    }
    if (started) {
      return;
    }
    started = true;
    $('progress-text').textContent = 'Запуск стенда…';
    try {
      const compiled = await wasm.compiled;
      const module = await window.createQtAppInstance({
        qtContainerElements: [$('screen')],
        // The program's name, from which the platform takes its title ("vetrel").
        thisProgram: './vetrel',
        instantiateWasm: function (imports, receive) {
          WebAssembly.instantiate(compiled, imports).then(function (instance) {
            receive(instance, compiled);
          }, function (e) {
            fail('Браузер не смог запустить программу стенда (' + e.message + ').');
          });
          return {};
        },
        preRun: [function (module) {
          names.forEach(function (name, i) {
            if (pictures[i] !== null) {
              module.FS.writeFile(name, pictures[i]);
            }
          });
          // Qt's own texts in Russian in every browser, as the program's are; numbers are
          // written as the browser's language writes them (LANG, which emscripten takes from
          // the browser).
          module.ENV.LC_MESSAGES = 'ru_RU.UTF-8';
          module.vetrelPage = programSide(module);
          // For the page's other panels and the tests: the program's module.
          window.vetrelProgram = module;
          setState('running');
        }],
        print: function (text) { console.log(text); },
        printErr: function (text) { console.warn(text); },
        onAbort: function (text) {
          fail('Программа стенда остановилась из-за внутренней ошибки (' + text + '). ' +
               'Обновите страницу, чтобы начать заново.', () => location.reload());
        },
      });
      const canvas = document.querySelector('#screen canvas');
      if (canvas) {
        canvas.setAttribute('aria-label', 'Окно стенда (рисунок программы). Органы управления ' +
                            'и показания стенда для чтения с экрана — в разделе «Стенд: органы ' +
                            'управления и показания» ниже.');
      }
      // The program runs (its main window is up): the page's panels may call into it.
      window.dispatchEvent(new CustomEvent('vetrel-running', {detail: {module}}));
    } catch (e) {
      if (body.dataset.state !== 'failed') {
        fail('Браузер не смог запустить программу стенда (' + e.message + ').',
             () => location.reload());
      }
    }
  }

  // What the program tells the page (web_page.cpp calls these).
  function programSide(module) {
    const needed = {width: 0, height: 0};
    function fitScreen() {
      const screen = $('screen');
      // Room for the window and a margin round it; the page scrolls where the browser is smaller.
      screen.style.minWidth = needed.width ? needed.width + 16 + 'px' : '';
      screen.style.minHeight = needed.height ? needed.height + 16 + 'px' : '';
      const small = needed.width + 16 > window.innerWidth || needed.height + 16 > window.innerHeight;
      document.documentElement.dataset.small = small ? 'yes' : 'no';
      $('small-screen').hidden = !small || $('small-screen').dataset.closed === 'yes';
    }
    window.addEventListener('resize', fitScreen);
    $('small-screen-close').onclick = function () {
      $('small-screen').dataset.closed = 'yes';
      $('small-screen').hidden = true;
    };
    return {
      mainWindowSize: function (text) {
        const [w, h] = text.split('x').map(Number);
        needed.width = w;
        needed.height = h;
        fitScreen();
      },
      ended: function () {
        $('loading').hidden = true;
        $('message').textContent = 'Работа со стендом завершена (окно стенда закрыто).';
        $('message').hidden = false;
        $('retry').textContent = 'Запустить снова';
        $('retry').onclick = () => location.reload();
        $('actions').hidden = false;
        $('access').hidden = true;
        setState('ended');
      },
      access: function (text) {
        const windows = JSON.parse(text);
        mirror(module, windows);
        document.dispatchEvent(new CustomEvent('vetrel:access', {detail: windows}));
      },
    };
  }

  // --- The windows' controls as the page's own ---
  // Each window: {title, modal, items: [{id, kind: "button" | "spin" | "slider" | "text", name,
  // description, value, enabled, checked?, min?, max?}]}. The elements are kept from one list
  // to the next where the control is the same, so the focus stays where the user left it.

  const shown = new Map();  // key (window title and control name) to its element
  let announced = '';
  let announceTimer = null;

  function controlFor(module, item, key) {
    let element = shown.get(key);
    const act = (action, value) => module.vetrelAccess(Number(element.dataset.id), action, value);
    if (!element || element.dataset.kind !== item.kind) {
      if (item.kind === 'button') {
        element = document.createElement('button');
        element.type = 'button';
        element.onclick = () => act('press', '');
      } else if (item.kind === 'spin' || item.kind === 'slider') {
        element = document.createElement('input');
        element.type = item.kind === 'spin' ? 'number' : 'range';
        element.onchange = () => act('set', element.value);
        if (item.kind === 'slider') {
          element.oninput = element.onchange;
        }
      } else {
        element = document.createElement('p');
      }
      element.dataset.kind = item.kind;
      shown.set(key, element);
    }
    element.dataset.id = item.id;
    const label = item.name || item.value;
    if (item.kind === 'text') {
      element.textContent = item.name ? item.name + ': ' + item.value : item.value;
    } else if (item.kind === 'button') {
      element.textContent = label;
      if (item.checked === undefined) {
        element.removeAttribute('aria-pressed');
      } else {
        element.setAttribute('aria-pressed', String(item.checked));
      }
    } else {
      element.setAttribute('aria-label', item.name);
      if (item.min !== undefined) {
        element.min = item.min;
        element.max = item.max;
      }
      if (document.activeElement !== element) {
        element.value = item.value;
      }
    }
    if (item.description && item.kind !== 'text') {
      element.title = item.description;
    }
    element.disabled = !item.enabled;
    return element;
  }

  function mirror(module, windows) {
    const place = $('access-windows');
    const used = new Set();
    const groups = [];
    const readouts = [];
    for (const w of windows) {
      const group = document.createElement('div');
      group.setAttribute('role', w.modal ? 'dialog' : 'group');
      group.setAttribute('aria-label', w.title);
      const seen = new Map();  // two controls of one name (the diagram has two compressors)
      for (const item of w.items) {
        const base = w.title + '\n' + item.kind + '\n' + (item.name || item.value);
        const key = base + '\n' + (seen.get(base) || 0);
        seen.set(base, (seen.get(base) || 0) + 1);
        used.add(key);
        group.appendChild(controlFor(module, item, key));
        if (item.kind === 'text' && item.name && !w.modal) {
          readouts.push(item.name + ': ' + item.value);
        }
      }
      groups.push(group);
    }
    place.replaceChildren(...groups);
    for (const key of [...shown.keys()]) {
      if (!used.has(key)) {
        shown.delete(key);
      }
    }
    $('access').hidden = false;
    // The readouts are told to a screen reader when they change, at most every two seconds
    // (with noise they change at every tick).
    const text = readouts.join('; ');
    if (text !== announced && !announceTimer) {
      announceTimer = setTimeout(() => {
        announceTimer = null;
        announced = $('access-readouts').dataset.latest;
        $('access-readouts').textContent = announced;
      }, announced ? 2000 : 0);
    }
    $('access-readouts').dataset.latest = text;
  }

  $('loading').hidden = false;
  start();
})();
