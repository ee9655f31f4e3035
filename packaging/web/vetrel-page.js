// SPDX-License-Identifier: GPL-3.0-or-later
// Loads the bench into the page: checks that the browser can run it (WebAssembly, WebGL, which
// Qt draws its windows with), downloads the program with a loading bar, puts the seventeen
// button pictures into the program's working folder, as the desktop program finds them beside
// it, and starts the program on the page's screen. The page's state is in body's data-state:
// "loading", "running" or "failed" (with the message shown).
'use strict';

(function () {
  const site = JSON.parse(document.getElementById('vetrel-site').textContent);
  const body = document.body;
  const progress = document.getElementById('progress');
  const progressText = document.getElementById('progress-text');
  const message = document.getElementById('message');

  function fail(text) {
    document.getElementById('loading').hidden = true;
    message.textContent = text;
    message.hidden = false;
    body.dataset.state = 'failed';
  }

  function megabytes(bytes) {
    return (bytes / 1048576).toLocaleString('ru-RU', {minimumFractionDigits: 1, maximumFractionDigits: 1});
  }

  function hasWebAssembly() {
    return typeof WebAssembly === 'object' && typeof WebAssembly.instantiate === 'function';
  }

  function hasWebGL() {
    try {
      const canvas = document.createElement('canvas');
      return !!(canvas.getContext('webgl2') || canvas.getContext('webgl'));
    } catch (e) {
      return false;
    }
  }

  // The program's code, counted as it arrives. The server may send it compressed; the bar
  // counts the unpacked bytes against the unpacked size the site was made with.
  async function download(name, size) {
    const response = await fetch(name);
    if (!response.ok) {
      throw new Error(name + ': ' + response.status + ' ' + response.statusText);
    }
    if (!response.body || !response.body.getReader) {
      return new Uint8Array(await response.arrayBuffer());
    }
    const reader = response.body.getReader();
    const chunks = [];
    let received = 0;
    for (;;) {
      const {done, value} = await reader.read();
      if (done) {
        break;
      }
      chunks.push(value);
      received += value.length;
      progress.value = Math.min(received / size, 1);
      progressText.textContent = 'Загрузка программы: ' + megabytes(received) + ' из ' +
          megabytes(size) + ' МБ';
    }
    const bytes = new Uint8Array(received);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    return bytes;
  }

  // A picture the server does not have stays out of the folder: the program then shows its
  // error box for it, as the desktop program does for a missing file.
  async function picture(name) {
    try {
      const response = await fetch('pictures/' + name);
      return response.ok ? new Uint8Array(await response.arrayBuffer()) : null;
    } catch (e) {
      return null;
    }
  }

  function script(src) {
    return new Promise(function (resolve, reject) {
      const element = document.createElement('script');
      element.src = src;
      element.onload = resolve;
      element.onerror = function () { reject(new Error(src)); };
      document.head.appendChild(element);
    });
  }

  async function start() {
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
    let wasm;
    let pictures;
    try {
      [wasm, pictures] = await Promise.all([
        download('vetrel.wasm', site.wasmSize),
        Promise.all(site.pictures.map(picture)),
        script('vetrel.js'),
      ]);
    } catch (e) {
      fail('Не удалось загрузить программу стенда (' + e.message + '). Проверьте соединение ' +
           'и обновите страницу.');
      return;
    }
    progressText.textContent = 'Запуск стенда…';
    const screen = document.getElementById('screen');
    try {
      const module = await window.createQtAppInstance({
        qtContainerElements: [screen],
        // The program's name, from which the platform takes its title ("vetrel").
        thisProgram: './vetrel',
        instantiateWasm: function (imports, receive) {
          WebAssembly.instantiate(wasm, imports).then(function (result) {
            receive(result.instance, result.module);
          }, function (e) {
            fail('Браузер не смог запустить программу стенда (' + e.message + ').');
          });
          return {};
        },
        preRun: [function (module) {
          site.pictures.forEach(function (name, i) {
            if (pictures[i] !== null) {
              module.FS.writeFile(name, pictures[i]);
            }
          });
          body.dataset.state = 'running';
        }],
        print: function (text) { console.log(text); },
        printErr: function (text) { console.warn(text); },
        onAbort: function (text) {
          fail('Программа стенда остановилась из-за внутренней ошибки (' + text + '). ' +
               'Обновите страницу, чтобы начать заново.');
        },
      });
      // The program runs (its main window is up): the page's panels may call into it.
      window.dispatchEvent(new CustomEvent('vetrel-running', {detail: {module}}));
    } catch (e) {
      if (body.dataset.state !== 'failed') {
        fail('Браузер не смог запустить программу стенда (' + e.message + ').');
      }
    }
  }

  start();
})();
